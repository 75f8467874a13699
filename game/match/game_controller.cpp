/*
 * Judges the board and runs the end of a match for the three variants. On each Update the shared
 * Referee copies the cells' marks, has Judge look for a finished line or a full board, announces
 * the result once and hands over to the variant's Lose, Win or Draw. Football and Soccer share
 * KickReferee, which stops both characters and brings the panel after a second; the throw referee
 * sets its own flags and shows its panel at once. Characters that are not found leave an empty
 * reference, which is reported at use and skipped.
 */
#include "game/match/game_controller.h"

#include <algorithm>
#include <string>
#include <type_traits>

#include "platform/core/reflection.h"
#include "platform/core/statics.h"
#include "platform/core/world.h"
#include "platform/input/input.h"

#include "game/match/level_flow.h"
#include "game/match/match_events.h"
#include "game/match/required.h"
#include "game/match/ui_manager.h"

namespace {

// Ins is static and does not end with the referee it points to, so the three are emptied together
// here; a further variant would need its own line.
const engine::StaticReset resetRefereeIns([] {
    GameController::Ins = {};
    GameController2::Ins = {};
    GameController3::Ins = {};
});

template <class T>
engine::Ref<T> FindOn(const engine::Component& owner, const char* name) {
    // A name that matches nothing gives an empty reference without a report; TargetOrReport deals
    // with it when the character is needed.
    if (engine::SceneObject* found = owner.object().world().Find(name)) {
        return engine::Ref<T>(found->GetComponent<T>());
    }
    return {};
}

}  // namespace

namespace match {

Judgement Judge(const std::vector<int>& marks, int count) {
    for (int line = 0; line < static_cast<int>(kLines.size()); ++line) {
        const auto& cells = kLines[static_cast<std::size_t>(line)];
        // The sums rely on marks of -1, 0 and 1: three of 1 lose the match for the player, three
        // of -1 win it, and a mixed line such as 1, 1, -1 adds up to 1 and decides nothing.
        const int sum = marks[static_cast<std::size_t>(cells[0])] +
                        marks[static_cast<std::size_t>(cells[1])] +
                        marks[static_cast<std::size_t>(cells[2])];
        if (sum == 3) {
            return {Result::Loss, line};
        }
        if (sum == -3) {
            return {Result::Win, line};
        }
    }
    // Tested after the lines, so a ninth mark that completes one still wins or loses. A draw has
    // no line to point at, hence -1.
    if (count == 9) {
        return {Result::Draw, -1};
    }
    return {};
}

// Referee --------------------------------------------------------------------------------------

template <class Self, class Cell>
bool Referee<Self, Cell>::ReadCells() {
    auto& cells = static_cast<Self&>(*this).Cells();
    // Judge and ShowLine index these lists on the strength of this check. It runs again on each
    // frame, so faultReported_ keeps the log to one entry.
    if (cells.size() != 9 || markedSpaces.size() != 9 || listWinningLine.size() != 8) {
        if (!faultReported_) {
            faultReported_ = true;
            engine::Log::Error(std::string(Self::kTypeName) + " on '" + object().name() +
                               "': the board needs 9 cells, 9 marks and 8 lines, it has " +
                               std::to_string(cells.size()) + ", " +
                               std::to_string(markedSpaces.size()) + " and " +
                               std::to_string(listWinningLine.size()));
        }
        return false;
    }
    for (std::size_t i = 0; i < 9; ++i) {
        Cell* cell = cells[i].get();
        if (!cell) {
            ReportMissing(*this, Self::kTypeName, "cell " + std::to_string(i));
            return false;
        }
        // The cells own the marks; markedSpaces is overwritten from them on each read. A missing
        // cell leaves the copy partly refreshed, and the false result keeps Update from judging
        // it.
        markedSpaces[i] = cell->indexTic;
    }
    return true;
}

template <class Self, class Cell>
void Referee<Self, Cell>::Start() {
    if (markedSpaces.size() == 9) {
        std::fill(markedSpaces.begin(), markedSpaces.end(), 0);
    }
    ReadCells();
    SetActive(emojiPlayer, false, *this, Self::kTypeName, "emojiPlayer");
    SetActive(emojiEnemy, false, *this, Self::kTypeName, "emojiEnemy");
}

template <class Self, class Cell>
void Referee<Self, Cell>::Update() {
    if (ReadCells()) {
        // count is taken as it stands and not derived from the marks, so code that marks a cell
        // has to keep it in step or a draw is not recognised.
        const Judgement judgement = Judge(markedSpaces, count);
        Self& self = static_cast<Self&>(*this);
        switch (judgement.result) {
            case Result::Loss:
                Announce(judgement);
                self.Lose(judgement.line);
                break;
            case Result::Win:
                Announce(judgement);
                self.Win(judgement.line);
                break;
            case Result::Draw:
                Announce(judgement);
                self.Draw();
                break;
            case Result::None:
                break;
        }
    }
    // One reload per press of R, not one per frame it is held.
    if (engine::Input::GetKeyDown(engine::Key::R)) {
        ReloadGameplay();
    }
}

template <class Self, class Cell>
void Referee<Self, Cell>::ShowLine(int line) {
    // The temporary string lives until the call returns, so Show may read the name but must not
    // keep the pointer.
    Show(listWinningLine[static_cast<std::size_t>(line)],
         ("listWinningLine " + std::to_string(line)).c_str());
}

template <class Self, class Cell>
void Referee<Self, Cell>::Show(const engine::Ref<engine::SceneObject>& target, const char* field) {
    SetActive(target, true, *this, Self::kTypeName, field);
}

template <class Self, class Cell>
void Referee<Self, Cell>::Announce(const Judgement& judgement) {
    // A finished board yields the same judgement again on the next frame; the flag lets the result
    // out once. It is set before the event goes out, so a listener that leads back here finds it
    // set.
    if (announced_) {
        return;
    }
    announced_ = true;
    EmitResult(judgement);
    // The level template's own components on the referee's object answer the result (its sounds).
    this->object().SendMessage("OnMatchResult",
                               engine::OperationArgument(ResultName(judgement.result)));
}

// KickReferee ----------------------------------------------------------------------------------

template <class Self, class U, class E>
U* KickReferee<Self, U, E>::User() {
    Self& self = static_cast<Self&>(*this);
    // The branch is chosen at compile time, so a referee needs only its own variant's member. The
    // result can be null, and the callers test for it.
    if constexpr (std::is_same_v<Self, GameController>) {
        return TargetOrReport(self.manFootball, *this, "GameController", "manFootball");
    } else {
        return TargetOrReport(self.playerSoccer, *this, "GameController2", "playerSoccer");
    }
}

template <class Self, class U, class E>
E* KickReferee<Self, U, E>::Enemy() {
    Self& self = static_cast<Self&>(*this);
    if constexpr (std::is_same_v<Self, GameController>) {
        return TargetOrReport(self.enemyFootball, *this, "GameController", "enemyFootball");
    } else {
        return TargetOrReport(self.enemySoccer, *this, "GameController2", "enemySoccer");
    }
}

template <class Self, class U, class E>
void KickReferee<Self, U, E>::StopCharacters(U* user, E* enemy) {
    // Shooting is stopped on the referee even when a character is missing; isWinLose goes to
    // whichever characters exist.
    this->isStopShoot = true;
    if (user) {
        user->isWinLose = true;
    }
    if (enemy) {
        enemy->isWinLose = true;
    }
}

namespace {

void PlayUser(AnimController::AnimationType type) {
    // Without a controller there is no animation and no report.
    if (AnimController* controller = AnimController::Ins.get()) {
        controller->SetAnimation(type);
    }
}

void PlayEnemy(AnimEnemyController::AnimationType type) {
    if (AnimEnemyController* controller = AnimEnemyController::Ins()) {
        controller->SetAnimation(type);
    }
}

}  // namespace

template <class Self, class U, class E>
void KickReferee<Self, U, E>::Lose(int line) {
    // The line, the stop and the animations take effect at once, while the routine holds the panel
    // and the emoji back for a second.
    this->ShowLine(line);
    this->StartRoutine(LoseRoutine());
    U* user = User();
    E* enemy = Enemy();
    StopCharacters(user, enemy);
    if (user) {
        user->RotationPlayer();
    }
    PlayUser(AnimController::AnimationType::isDefeat);
    PlayEnemy(AnimEnemyController::AnimationType::isVictory);
}

template <class Self, class U, class E>
void KickReferee<Self, U, E>::Win(int line) {
    this->ShowLine(line);
    this->StartRoutine(Winner());
    StopCharacters(User(), Enemy());
    PlayUser(AnimController::AnimationType::isVictory);
    PlayEnemy(AnimEnemyController::AnimationType::isDefeat);
}

template <class Self, class U, class E>
void KickReferee<Self, U, E>::Draw() {
    this->StartRoutine(DrawGame());
    StopCharacters(User(), Enemy());
    PlayUser(AnimController::AnimationType::isDefeat);
    PlayEnemy(AnimEnemyController::AnimationType::isDefeat);
}

template <class Self, class U, class E>
engine::Routine KickReferee<Self, U, E>::Winner() {
    co_await engine::WaitForSeconds(1.0f);
    ShowPanel(*this, &UIManager::panelWin, "panelWin");
    // The emoji is crossed with the outcome: a win shows emojiEnemy, a loss emojiPlayer, and a
    // draw neither.
    this->Show(this->emojiEnemy, "emojiEnemy");
}

template <class Self, class U, class E>
engine::Routine KickReferee<Self, U, E>::LoseRoutine() {
    co_await engine::WaitForSeconds(1.0f);
    ShowPanel(*this, &UIManager::panelFail, "panelFail");
    this->Show(this->emojiPlayer, "emojiPlayer");
}

template <class Self, class U, class E>
engine::Routine KickReferee<Self, U, E>::DrawGame() {
    co_await engine::WaitForSeconds(1.0f);
    ShowPanel(*this, &UIManager::panelDraw, "panelDraw");
}

// The template bodies are in this source file, so other files can link only against the instances
// made here. A further variant needs its own line, placed after the definitions it uses.
template class Referee<GameController, Umbrella>;
template class Referee<GameController2, Umbrella>;
template class Referee<GameController3, Balloon>;
template class KickReferee<GameController, CharacterManFootball, CharacterManEnemyFootball>;
template class KickReferee<GameController2, CharacterPlayerSoccer, CharacterEnemySoccer>;

}  // namespace match

void GameController::Start() {
    KickReferee::Start();
    // The lookup replaces whatever the field held, even with an empty reference, so the scene's
    // object names have to match these strings.
    manFootball = FindOn<CharacterManFootball>(*this, "man_football_Player");
    enemyFootball = FindOn<CharacterManEnemyFootball>(*this, "manEnemy_football");
}

// GameController3 ------------------------------------------------------------------------------

void GameController3::Start() {
    Referee::Start();
    manThrow = FindOn<CharacterThrowBall>(*this, "Armature.002");
    manEnemyThrow = FindOn<AnimEnemyThrow>(*this, "Armature.002_Enemy");
}

void GameController3::TurnPlayer(engine::Vec3 euler, float seconds) {
    if (engine::SceneObject* model =
            match::TargetOrReport(playerAnim, *this, "GameController3", "playerAnim")) {
        // Without this a turn still running would pull the model towards its old angle.
        turn_.Kill();
        turn_ = engine::Tween::Rotate(model->transform(), euler, seconds);
    }
}

void GameController3::Play(CharacterThrowBall::AnimationType user,
                           AnimEnemyThrow::AnimationType enemy) {
    // The two characters are handled independently, so a missing one does not stop the other's
    // animation.
    if (CharacterThrowBall* man =
            match::TargetOrReport(manThrow, *this, "GameController3", "manThrow")) {
        man->SetAnimation(user);
    }
    if (AnimEnemyThrow* man =
            match::TargetOrReport(manEnemyThrow, *this, "GameController3", "manEnemyThrow")) {
        man->SetAnimation(enemy);
    }
}

void GameController3::Lose(int line) {
    // Here isWinLose is the referee's own flag, where KickReferee sets it on the characters. The
    // panel comes up directly, with no routine.
    isWinLose = true;
    ShowLine(line);
    match::ShowPanel(*this, &UIManager::panelFail, "panelFail");
    isStopShoot = true;
    // The model turns on a loss or a draw; a win leaves it as it stands.
    TurnPlayer({0, 120, 0}, 1.5f);
    Show(emojiPlayer, "emojiPlayer");
    Play(CharacterThrowBall::AnimationType::isDefeat, AnimEnemyThrow::AnimationType::isVictory);
}

void GameController3::Win(int line) {
    ShowLine(line);
    isWinLose = true;
    match::ShowPanel(*this, &UIManager::panelWin, "panelWin");
    isStopShoot = true;
    Show(emojiEnemy, "emojiEnemy");
    Play(CharacterThrowBall::AnimationType::isVictory, AnimEnemyThrow::AnimationType::isDefeat);
}

void GameController3::Draw() {
    // A draw has no line to show, and neither emoji appears.
    match::ShowPanel(*this, &UIManager::panelDraw, "panelDraw");
    isWinLose = true;
    isStopShoot = true;
    TurnPlayer({0, 180, 0}, 0.5f);
    Play(CharacterThrowBall::AnimationType::isDefeat, AnimEnemyThrow::AnimationType::isDefeat);
}

namespace match {

namespace {

template <class T>
engine::TypeBuilder<T> CommonFields(engine::TypeBuilder<T> builder) {
    // The members are named through T, so one list serves all three referees; a field added here
    // has to exist in each of them.
    return builder.Field("listWinningLine", &T::listWinningLine)
        .Field("listObjectO", &T::listObjectO)
        .Field("listObjectX", &T::listObjectX)
        .Field("isStopShoot", &T::isStopShoot);
}

}  // namespace

void RegisterRefereeTypes() {
    using engine::TypeRegistry;
    // The strings are separate from the member names: renaming a member alone leaves its
    // registered name as it was.
    auto football = TypeRegistry::Register<GameController>("GameController")
                        .Field("count", &GameController::count)
                        .Field("markedSpaces", &GameController::markedSpaces)
                        .Field("listUmbrellas", &GameController::listUmbrellas);
    CommonFields(football)
        .Field("emojiPlayer", &GameController::emojiPlayer)
        .Field("emojiEnemy", &GameController::emojiEnemy)
        .Field("manFootball", &GameController::manFootball)
        .Field("enemyFootball", &GameController::enemyFootball);
    auto soccer = TypeRegistry::Register<GameController2>("GameController2")
                      .Field("count", &GameController2::count)
                      .Field("markedSpaces", &GameController2::markedSpaces)
                      .Field("listUmbrellas", &GameController2::listUmbrellas);
    CommonFields(soccer)
        .Field("emojiPlayer", &GameController2::emojiPlayer)
        .Field("emojiEnemy", &GameController2::emojiEnemy)
        .Field("playerSoccer", &GameController2::playerSoccer)
        .Field("enemySoccer", &GameController2::enemySoccer);
    auto throwing = TypeRegistry::Register<GameController3>("GameController3")
                        .Field("count", &GameController3::count)
                        .Field("markedSpaces", &GameController3::markedSpaces)
                        .Field("listBalloon", &GameController3::listBalloon);
    CommonFields(throwing)
        .Field("manThrow", &GameController3::manThrow)
        .Field("manEnemyThrow", &GameController3::manEnemyThrow)
        .Field("emojiPlayer", &GameController3::emojiPlayer)
        .Field("emojiEnemy", &GameController3::emojiEnemy)
        .Field("playerAnim", &GameController3::playerAnim)
        .Field("isWinLose", &GameController3::isWinLose);
}

}  // namespace match
