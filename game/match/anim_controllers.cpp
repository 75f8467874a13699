/*
 * Turns numbered animation types into parameter changes on an Animator. Each SetAnimation hands
 * its controller's keys to a table, KickStep or ThrowStep, which fills in one Step, and Apply
 * carries it out on the animator that AnimatorOf finds. ParametersOf runs the same tables over
 * their types to list the parameters they use, so the lists follow the tables. The integer values
 * of each AnimationType have to match the case numbers of its table.
 */
#include "game/match/anim_controllers.h"

#include "platform/anim/animator.h"
#include "platform/core/reflection.h"
#include "platform/core/statics.h"

#include "game/match/required.h"

namespace {

// Without this, Ins would carry a controller over a reset of the statics.
const engine::StaticReset resetAnimControllerIns([] { AnimController::Ins = {}; });

enum class Action { Trigger, True, False };

// The parameter is a view and owns no text. The key set passed to a table is a temporary, but the
// views in it refer to the keys' own text, which must live until Apply has run.
struct Step {
    std::string_view parameter;
    Action action;
};

// Without an animator the step is dropped, so SetAnimation does nothing on such an object.
void Apply(engine::Animator* animator, const Step& step) {
    if (!animator) {
        return;
    }
    switch (step.action) {
        case Action::Trigger:
            animator->SetTrigger(step.parameter);
            break;
        case Action::True:
            animator->SetBool(step.parameter, true);
            break;
        case Action::False:
            animator->SetBool(step.parameter, false);
            break;
    }
}

// The kick controllers' table, by animation type. Note that stateChangeLooking clears
// "Offensive1", not "Looking".
struct KickKeys {
    std::string_view KICK_KEY;
    std::string_view VICTORY_KEY;
    std::string_view DEFEAT_KEY;
    std::string_view LOOKING_KEY;
    std::string_view OFFENSIVE_KEY;
    std::string_view OFFENSIVE1_KEY;
    std::string_view WALKING_KEY;
};

// Has to be one more than the highest case in KickStep: ParametersOf stops there, so a case added
// beyond it would be missing from the parameter list.
constexpr int kKickTypes = 10;

// An unknown type returns false and leaves step untouched; callers must not apply it then. Type 8,
// for instance, sets the walking parameter to true and type 9 sets it back to false.
bool KickStep(int type, const KickKeys& k, Step& step) {
    switch (type) {
        case 0:
            step = {k.KICK_KEY, Action::Trigger};
            return true;
        case 1:
            step = {k.LOOKING_KEY, Action::True};
            return true;
        case 2:
            step = {k.VICTORY_KEY, Action::Trigger};
            return true;
        case 3:
            step = {k.DEFEAT_KEY, Action::Trigger};
            return true;
        case 4:
            step = {k.OFFENSIVE_KEY, Action::True};
            return true;
        case 5:
            step = {k.OFFENSIVE1_KEY, Action::True};
            return true;
        case 6:
            step = {k.OFFENSIVE1_KEY, Action::False};
            return true;
        case 7:
            step = {k.LOOKING_KEY, Action::False};
            return true;
        case 8:
            step = {k.WALKING_KEY, Action::True};
            return true;
        case 9:
            step = {k.WALKING_KEY, Action::False};
            return true;
        default:
            return false;
    }
}

// The throw characters' table; here stateChangeLooking clears "Offensive".
struct ThrowKeys {
    std::string_view KICK_KEY;
    std::string_view VICTORY_KEY;
    std::string_view DEFEAT_KEY;
    std::string_view LOOKING_KEY;
    std::string_view OFFENSIVE_KEY;
    std::string_view prepare;
};

// Tied to ThrowStep's cases 0 to 10 in the same way as kKickTypes is to its table.
constexpr int kThrowTypes = 11;

// The numbers are not those of KickStep: the kick trigger is type 2 here and type 0 there. Types 0
// and 1 use a fixed parameter name, whatever keys the character has.
bool ThrowStep(int type, const ThrowKeys& k, Step& step) {
    switch (type) {
        case 0:
            step = {match::anim::kIsBallSky, Action::True};
            return true;
        case 1:
            step = {match::anim::kIsBallSky, Action::False};
            return true;
        case 2:
            step = {k.KICK_KEY, Action::Trigger};
            return true;
        case 3:
            step = {k.LOOKING_KEY, Action::True};
            return true;
        case 4:
            step = {k.VICTORY_KEY, Action::Trigger};
            return true;
        case 5:
            step = {k.DEFEAT_KEY, Action::Trigger};
            return true;
        case 6:
            step = {k.OFFENSIVE_KEY, Action::True};
            return true;
        case 7:
            step = {k.OFFENSIVE_KEY, Action::False};
            return true;
        case 8:
            step = {k.LOOKING_KEY, Action::False};
            return true;
        case 9:
            step = {k.prepare, Action::True};
            return true;
        case 10:
            step = {k.prepare, Action::False};
            return true;
        default:
            return false;
    }
}

// The parameters a table sets over all its animation types, each once, with its kind.
template <class Keys>
std::vector<match::AnimatorParameterUse> ParametersOf(bool (*table)(int, const Keys&, Step&),
                                                      int types, const Keys& keys) {
    // Entries come in the order of first use. If the names in a key set all differ, the ten kick
    // types give seven entries, since the looking, offensive 1 and walking parameters are each
    // used twice.
    std::vector<match::AnimatorParameterUse> uses;
    for (int type = 0; type < types; ++type) {
        Step step{};
        if (!table(type, keys, step)) {
            continue;
        }
        // True and False both mean a Bool, so a pair that switches one parameter on and off folds
        // into a single entry.
        const auto kind = step.action == Action::Trigger ? engine::AnimatorParameterType::Trigger
                                                         : engine::AnimatorParameterType::Bool;
        bool known = false;
        for (const match::AnimatorParameterUse& use : uses) {
            // Only the name is compared, so a name used with two kinds would keep the kind seen
            // first.
            known = known || use.name == step.parameter;
        }
        if (!known) {
            uses.push_back({step.parameter, kind});
        }
    }
    return uses;
}

// The animator a controller drives: the one found before the first frame, or (for a call that
// comes before that) the one on its object now.
engine::Animator* AnimatorOf(engine::Ref<engine::Animator>& field, engine::Component& owner,
                             std::string_view type, std::string_view fieldName) {
    // A found animator is stored in the field, so later calls skip the search; while none is
    // found, each call looks again.
    if (!field) {
        field = engine::Ref<engine::Animator>(owner.GetComponent<engine::Animator>());
    }
    return match::TargetOrReport(field, owner, type, fieldName);
}

}  // namespace

// Each Awake replaces Ins, so it refers to the controller that woke last.
void AnimController::Awake() {
    Ins = engine::Ref<AnimController>(this);
}

// May store nothing when the object has no Animator; SetAnimation then looks again through
// AnimatorOf.
void AnimController::Start() {
    animator = engine::Ref<engine::Animator>(GetComponent<engine::Animator>());
}

// The type is passed on as a plain integer, so reordering AnimationType without the table would
// play the wrong step. A type outside the table leaves the animator untouched.
void AnimController::SetAnimation(AnimationType type) {
    Step step{};
    if (KickStep(static_cast<int>(type),
                 {KICK_KEY, VICTORY_KEY, DEFEAT_KEY, LOOKING_KEY, OFFENSIVE_KEY, OFFENSIVE1_KEY,
                  WALKING_KEY},
                 step)) {
        Apply(AnimatorOf(animator, *this, "AnimController", "animator"), step);
    }
}

void AnimEnemyController::Start() {
    animEnemy = engine::Ref<engine::Animator>(GetComponent<engine::Animator>());
}

// Uses the same table as AnimController with this class's own keys, so a change to KickStep
// affects both sides.
void AnimEnemyController::SetAnimation(AnimationType type) {
    Step step{};
    if (KickStep(static_cast<int>(type),
                 {KICK_KEY, VICTORY_KEY, DEFEAT_KEY, LOOKING_KEY, OFFENSIVE_KEY, OFFENSIVE1_KEY,
                  WALKING_KEY},
                 step)) {
        Apply(AnimatorOf(animEnemy, *this, "AnimEnemyController", "animEnemy"), step);
    }
}

void CharacterThrowBall::Start() {
    animThrowBall = engine::Ref<engine::Animator>(GetComponent<engine::Animator>());
}

// Goes through the throw table, whose last key is the prepare parameter; the order of the braces
// must follow the fields of ThrowKeys, as all of them are plain views.
void CharacterThrowBall::SetAnimation(AnimationType type) {
    Step step{};
    if (ThrowStep(static_cast<int>(type),
                  {KICK_KEY, VICTORY_KEY, DEFEAT_KEY, LOOKING_KEY, OFFENSIVE_KEY, PREPARETHROW},
                  step)) {
        Apply(AnimatorOf(animThrowBall, *this, "CharacterThrowBall", "animThrowBall"), step);
    }
}

// The flag is cleared as well as the animation changed, because the aim solver takes a set
// isSkyBall on the ball's thrower as a throw still under way and offers no ball.
void CharacterThrowBall::ThrowBallOff() {
    isSkyBall = false;
    SetAnimation(AnimationType::idle);
    SetAnimation(AnimationType::PrepareOff);
}

void AnimEnemyThrow::Start() {
    animThrowBall = engine::Ref<engine::Animator>(GetComponent<engine::Animator>());
}

void AnimEnemyThrow::SetAnimation(AnimationType type) {
    Step step{};
    if (ThrowStep(static_cast<int>(type),
                  {KICK_KEY, VICTORY_KEY, DEFEAT_KEY, LOOKING_KEY, OFFENSIVE_KEY, PrepareThrow},
                  step)) {
        Apply(AnimatorOf(animThrowBall, *this, "AnimEnemyThrow", "animThrowBall"), step);
    }
}

// Clears the flag for the aim solver as CharacterThrowBall does, but applies only the idle step
// and leaves the prepare parameter as it is.
void AnimEnemyThrow::ThrowBallOff() {
    isSkyBall = false;
    SetAnimation(AnimationType::idle);
}

namespace match {

// Built from the shared names in anim and not from a live controller, so it needs no object in the
// world.
std::vector<AnimatorParameterUse> KickControllerParameters() {
    using namespace anim;
    return ParametersOf(KickStep, kKickTypes,
                        {kKick, kVictory, kDefeat, kLooking, kOffensive, kOffensive1, kWalking});
}

// PrepareThrow is a registered field of AnimEnemyThrow, so an object may hold another name there;
// this list still gives kPrepareThrow.
std::vector<AnimatorParameterUse> ThrowCharacterParameters() {
    using namespace anim;
    return ParametersOf(ThrowStep, kThrowTypes,
                        {kKick, kVictory, kDefeat, kLooking, kOffensive, kPrepareThrow});
}

void RegisterAnimControllerTypes() {
    using engine::TypeRegistry;
    // The operation names come from the anim constants, so renaming a method leaves the name it is
    // registered under unchanged.
    TypeRegistry::Register<AnimController>("AnimController")
        .Field("isThrow", &AnimController::isThrow)
        .Operation(std::string(anim::kEventThrowBall), &AnimController::EventThrowBall);
    TypeRegistry::Register<AnimEnemyController>("AnimEnemyController")
        .Field("needDontDestroy", &AnimEnemyController::needDontDestroy);
    TypeRegistry::Register<CharacterThrowBall>("CharacterThrowBall")
        .Field("needDontDestroy", &CharacterThrowBall::needDontDestroy)
        .Field("isSkyBall", &CharacterThrowBall::isSkyBall)
        .Operation(std::string(anim::kThrowBall), &CharacterThrowBall::ThrowBall)
        .Operation(std::string(anim::kThrowBallOff), &CharacterThrowBall::ThrowBallOff);
    TypeRegistry::Register<AnimEnemyThrow>("AnimEnemyThrow")
        .Field("needDontDestroy", &AnimEnemyThrow::needDontDestroy)
        .Field("isSkyBall", &AnimEnemyThrow::isSkyBall)
        .Field("PrepareThrow", &AnimEnemyThrow::PrepareThrow)
        .Operation(std::string(anim::kThrowBall), &AnimEnemyThrow::ThrowBall)
        .Operation(std::string(anim::kThrowBallOff), &AnimEnemyThrow::ThrowBallOff);
}

}  // namespace match
