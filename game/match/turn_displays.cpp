/*
 * Shows whose turn it is by asking the spawner's ball count afresh every frame, so no turn state
 * is kept here and a change appears once a new ball is counted. ConvertCharacter finds its Spawner
 * by object name in Start, while ConvertCharacterThrowBall uses SpawnerG3::Ins. Both also hide
 * lineBallSky, which a press by the user shows.
 */
#include "game/match/turn_displays.h"

#include "platform/core/reflection.h"
#include "platform/core/world.h"
#include "platform/widgets/graphic.h"

#include "game/match/anim_controllers.h"
#include "game/match/required.h"
#include "game/match/spawner.h"

namespace {

// Tints an image, or reports the field under the owner's type if it is unset.
void Colour(const engine::Ref<engine::UiImage>& image, engine::Color colour,
            const engine::Component& owner, const char* type, const char* field) {
    if (engine::UiImage* target = match::TargetOrReport(image, owner, type, field)) {
        target->SetColor(colour);
    }
}

}  // namespace

void ConvertCharacter::Start() {
    // Hidden at the start, because Update hides it only in the opponent's turn and the first turn
    // is the user's.
    match::SetActive(lineBallSky, false, *this, "ConvertCharacter", "lineBallSky");
    if (engine::SceneObject* found = object().world().Find("Spawner")) {
        spawner = engine::Ref<Spawner>(found->GetComponent<Spawner>());
    }
}

void ConvertCharacter::Update() {
    Spawner* source = match::TargetOrReport(spawner, *this, "ConvertCharacter", "spawner");
    // Without a spawner the turn is unknown, so the badges keep their last state.
    if (!source) {
        return;
    }
    // The side to play is the lit one: the user's image yellow, or the opponent's shown.
    const bool user = match::IsUserTurn(source->listBall.size());
    match::SetActive(objImgEnemy, !user, *this, "ConvertCharacter", "objImgEnemy");
    // Nothing is done to the line in the user's turn: hiding it here every frame would undo the
    // press that showed it.
    if (!user) {
        match::SetActive(lineBallSky, false, *this, "ConvertCharacter", "lineBallSky");
    }
    Colour(imgPlayer, user ? match::kTurnYellow : match::kTurnWhite, *this, "ConvertCharacter",
           "imgPlayer");
}

void ConvertCharacterThrowBall::Start() {
    if (engine::SceneObject* found = object().world().Find("Armature.002")) {
        throwBall = engine::Ref<CharacterThrowBall>(found->GetComponent<CharacterThrowBall>());
    }
    match::SetActive(lineBallSky, false, *this, "ConvertCharacterThrowBall", "lineBallSky");
}

void ConvertCharacterThrowBall::Update() {
    constexpr const char* kType = "ConvertCharacterThrowBall";
    SpawnerG3* source = SpawnerG3::Ins.get();
    if (!source) {
        match::ReportMissing(*this, kType, "SpawnerG3::Ins");
        return;
    }
    CharacterThrowBall* user = match::TargetOrReport(throwBall, *this, kType, "throwBall");
    // A missing opponent is not reported here; its poses are just skipped, and the badges still
    // change.
    AnimEnemyThrow* enemy = AnimEnemyThrow::Ins();
    using Type = ThrowAnimationType;
    // With one ball counted the user's branch runs; when the second is created the count is 2 and
    // the opponent's branch takes over.
    if (match::IsUserTurn(source->listBall.size())) {
        Colour(imgPlayer, match::kTurnYellow, *this, kType, "imgPlayer");
        Colour(imgEnemy, match::kTurnWhite, *this, kType, "imgEnemy");
        if (user) {
            // Sent again in every frame of the turn, not only when it changes, so SetAnimation has
            // to accept repeats. The opponent's branch gives the two characters the opposite
            // roles.
            user->SetAnimation(Type::PrepareThrow);
            user->SetAnimation(Type::stateChangeLooking);
        }
        if (enemy) {
            enemy->SetAnimation(Type::isOffensive);
            enemy->SetAnimation(Type::PrepareOff);
        }
    } else {
        // Clears a line left showing from the user's turn.
        match::SetActive(lineBallSky, false, *this, kType, "lineBallSky");
        Colour(imgEnemy, match::kTurnYellow, *this, kType, "imgEnemy");
        Colour(imgPlayer, match::kTurnWhite, *this, kType, "imgPlayer");
        if (user) {
            user->SetAnimation(Type::PrepareOff);
            user->SetAnimation(Type::isOffensive);
        }
        if (enemy) {
            enemy->SetAnimation(Type::PrepareThrow);
            enemy->SetAnimation(Type::stateChangeLooking);
        }
    }
}

namespace match {

void RegisterTurnDisplayTypes() {
    using engine::TypeRegistry;
    // needDontDestroy is not declared in either display; it comes from the Singleton base and is
    // registered for each of them.
    TypeRegistry::Register<ConvertCharacter>("ConvertCharacter")
        .Field("needDontDestroy", &ConvertCharacter::needDontDestroy)
        .Field("imgPlayer", &ConvertCharacter::imgPlayer)
        .Field("lineBallSky", &ConvertCharacter::lineBallSky)
        .Field("spawner", &ConvertCharacter::spawner)
        .Field("objImgEnemy", &ConvertCharacter::objImgEnemy);
    TypeRegistry::Register<ConvertCharacterThrowBall>("ConvertCharacterThrowBall")
        .Field("needDontDestroy", &ConvertCharacterThrowBall::needDontDestroy)
        .Field("lineBallSky", &ConvertCharacterThrowBall::lineBallSky)
        .Field("imgPlayer", &ConvertCharacterThrowBall::imgPlayer)
        .Field("imgEnemy", &ConvertCharacterThrowBall::imgEnemy)
        .Field("throwBall", &ConvertCharacterThrowBall::throwBall);
}

}  // namespace match
