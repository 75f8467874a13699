/*
 * Moves a character between its two spots with one tween on its own transform, turns its model
 * with another, and sends poses to the animation controller. A walk starts from WalkingPosPlayer
 * or WalkingBack; the trigger volumes of the spots then report arrival through OnTriggerEnter,
 * which sets the flags that later walks and the delayed look read. The template bodies live here
 * and are instantiated for the four characters, each of which supplies its spots and traits
 * through Self.
 */
#include "game/match/characters.h"

#include "platform/core/reflection.h"
#include "platform/core/world.h"
#include "platform/physics/collider.h"

#include "game/match/required.h"

namespace match {

namespace {

// True when Self has a member posPlayer: CharacterManFootball gives true,
// CharacterManEnemyFootball, which has posEnemy, gives false. It must be used only where Self is
// complete, as in the member bodies below.
template <class Self>
constexpr bool kUserSide = requires(Self& self) {
    self.posPlayer;
};

}  // namespace

template <class Self, class Controller>
engine::SceneObject* WalkingCharacter<Self, Controller>::KickSpot() {
    Self& self = static_cast<Self&>(*this);
    // The branch has to be if constexpr: the discarded side names a member that Self does not have
    // and would not compile.
    if constexpr (kUserSide<Self>) {
        return TargetOrReport(self.posPlayer, *this, Self::kTraits.type, "posPlayer");
    } else {
        return TargetOrReport(self.posEnemy, *this, Self::kTraits.type, "posEnemy");
    }
}

template <class Self, class Controller>
engine::SceneObject* WalkingCharacter<Self, Controller>::WaitSpot() {
    Self& self = static_cast<Self&>(*this);
    if constexpr (kUserSide<Self>) {
        return TargetOrReport(self.posPlayerStart, *this, Self::kTraits.type, "posPlayerStart");
    } else {
        return TargetOrReport(self.posEnemyStart, *this, Self::kTraits.type, "posEnemyStart");
    }
}

template <class Self, class Controller>
void WalkingCharacter<Self, Controller>::FindController() {
    const WalkTraits& traits = Self::kTraits;
    if (engine::SceneObject* holder = object().world().Find(traits.controllerName)) {
        // A holder without the component leaves the reference empty, so it is reported below just
        // like a missing holder.
        animController = engine::Ref<Controller>(holder->GetComponent<Controller>());
    }
    if (!animController) {
        ReportMissing(*this, traits.type, traits.controllerName);
    }
}

template <class Self, class Controller>
void WalkingCharacter<Self, Controller>::Start() {
    const WalkTraits& traits = Self::kTraits;
    FindController();
    // Spot volumes can be met before Start, so an early arrival at the waiting spot is forgotten
    // here, while isCheck keeps an early arrival at the kicking spot.
    isCheck2 = false;
    if (traits.placedAtSpot) {
        if (engine::SceneObject* spot = KickSpot()) {
            transform().SetPosition(spot->transform().position());
        }
    }
}

template <class Self, class Controller>
void WalkingCharacter<Self, Controller>::WalkingPosPlayer() {
    // The flag only keeps new walks from starting; a tween already running and a pending Delay1
    // are not stopped by it.
    if (isWinLose) {
        return;
    }
    if (engine::SceneObject* spot = KickSpot()) {
        // The earlier walk is killed first, or two tweens would drive the same position when a
        // walk is ordered before the last one has ended.
        move_.Kill();
        move_ = engine::Tween::Move(transform(), spot->transform().position(), kWalkSeconds);
    }
    Turn(Self::kTraits.turnToKick.vec());
    // The first approach normally skips this pose, since isCheck is set only on reaching the
    // kicking spot; later approaches play it.
    if (isCheck) {
        Play(Controller::AnimationType::isOffensive);
    }
}

template <class Self, class Controller>
void WalkingCharacter<Self, Controller>::WalkingBack() {
    if (isWinLose) {
        return;
    }
    if (engine::SceneObject* spot = WaitSpot()) {
        move_.Kill();
        move_ = engine::Tween::Move(transform(), spot->transform().position(), kWalkSeconds);
    }
    Turn(Self::kTraits.turnBack.vec());
    Play(Controller::AnimationType::walking);
    Play(Controller::AnimationType::stateChangeLooking);
    // The routine runs alongside the move: its check comes 2 seconds after the start of a 3-second
    // walk.
    StartRoutine(Delay1());
}

template <class Self, class Controller>
engine::Routine WalkingCharacter<Self, Controller>::Delay1() {
    co_await engine::WaitForSeconds(kLookDelay);
    if (isCheck2) {
        Play(Controller::AnimationType::walkingOff);
        Play(Controller::AnimationType::isLooking);
        Turn({0, 0, 0});
    }
}

template <class Self, class Controller>
void WalkingCharacter<Self, Controller>::OnTriggerEnter(engine::Collider& other) {
    // Both sides answer to the same two tags, so the opponent's spots need "PosPlayer" and
    // "PosPlayerBack" as well.
    if (other.CompareTag("PosPlayer")) {
        Turn(Self::kTraits.turnOnReach.vec());
        Play(Controller::AnimationType::isOffensive1);
        isCheck = true;
    } else if (other.CompareTag("PosPlayerBack")) {
        isCheck2 = true;
    }
}

template <class Self, class Controller>
void WalkingCharacter<Self, Controller>::Turn(engine::Vec3 euler) {
    if (engine::SceneObject* model =
            TargetOrReport(characterAnim, *this, Self::kTraits.type, "characterAnim")) {
        // Arrival can come while the walking turn is still running, so the old turn is killed
        // before the new one starts. For the user's side the y angle goes to -25 on the approach,
        // 25 on arrival and 115 on the way back; the opponent's angles are mirrored. The walk has
        // its own handle and goes on.
        turn_.Kill();
        turn_ = engine::Tween::Rotate(model->transform(), euler, kTurnSeconds);
    }
}

template <class Self, class Controller>
void WalkingCharacter<Self, Controller>::Play(typename Controller::AnimationType type) {
    // A level built in the middle of a frame meets its spots in the next frame's physics, which
    // comes before its Start.
    if (!animController) {
        // A failed search is repeated, and reported again, at each later pose until the controller
        // is found.
        FindController();
    }
    if (Controller* controller =
            TargetOrReport(animController, *this, Self::kTraits.type, "animController")) {
        controller->SetAnimation(type);
    }
}

// A new character needs its own line here, or its member functions will be missing at link time.
// Its controller's AnimationType must also declare every pose named in the bodies above.
template class WalkingCharacter<CharacterManFootball, AnimController>;
template class WalkingCharacter<CharacterPlayerSoccer, AnimController>;
template class WalkingCharacter<CharacterManEnemyFootball, AnimEnemyController>;
template class WalkingCharacter<CharacterEnemySoccer, AnimEnemyController>;

namespace {

template <class T>
engine::TypeBuilder<T> RegisterCommon(engine::TypeBuilder<T> builder) {
    // The builder is returned so that the user's side can chain RotationPlayer, which the
    // opponent's classes do not have.
    return builder.Field("characterAnim", &T::characterAnim)
        .Field("animController", &T::animController)
        .Field("isWinLose", &T::isWinLose)
        .Field("isCheck", &T::isCheck)
        .Field("isCheck2", &T::isCheck2)
        .Operation("WalkingPosPlayer", &T::WalkingPosPlayer)
        .Operation("WalkingBack", &T::WalkingBack);
}

template <class T>
void RegisterUserSide(const char* name) {
    auto builder = engine::TypeRegistry::Register<T>(name)
                       .Field("posPlayer", &T::posPlayer)
                       .Field("posPlayerStart", &T::posPlayerStart);
    RegisterCommon(builder).Operation("RotationPlayer", &T::RotationPlayer);
}

template <class T>
void RegisterOpponentSide(const char* name) {
    auto builder = engine::TypeRegistry::Register<T>(name)
                       .Field("posEnemy", &T::posEnemy)
                       .Field("posEnemyStart", &T::posEnemyStart);
    RegisterCommon(builder);
}

}  // namespace

void RegisterCharacterTypes() {
    // The names repeat the type strings in kTraits, and nothing ties the two together, so a rename
    // has to change both.
    RegisterUserSide<CharacterManFootball>("CharacterManFootball");
    RegisterUserSide<CharacterPlayerSoccer>("CharacterPlayerSoccer");
    RegisterOpponentSide<CharacterManEnemyFootball>("CharacterManEnemyFootball");
    RegisterOpponentSide<CharacterEnemySoccer>("CharacterEnemySoccer");
}

}  // namespace match
