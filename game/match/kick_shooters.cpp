/*
 * Turns a drag on a ball into a physics launch, in two steps with a kick animation between them.
 * OnMouseUp stores the drag and starts the character's kick; the foot's trigger contact then sets
 * isKick, and the next Update hands the stored drag to Shoot, which adds the force and asks the
 * spawner for another ball. The flags isKickBall, isKick and isShoot carry the state between these
 * callbacks, and KickWatch finds the kicks that end without a contact. The turn is worked out from
 * the spawner's ball count and the end of the match from the referee's isStopShoot, both read
 * afresh at each use.
 */
#include "game/match/kick_shooters.h"

#include <algorithm>
#include <cmath>

#include "platform/anim/animator.h"
#include "platform/core/reflection.h"
#include "platform/core/scene_object.h"
#include "platform/core/time.h"
#include "platform/core/transform.h"
#include "platform/core/world.h"
#include "platform/input/input.h"
#include "platform/physics/physics.h"

#include "game/match/anim_controllers.h"
#include "game/match/characters.h"
#include "game/match/draw_trajectory.h"
#include "game/match/game_controller.h"
#include "game/match/match_events.h"
#include "game/match/required.h"
#include "game/match/spawner.h"
#include "game/match/turn_displays.h"

namespace match {

namespace {

// Seconds a kick must have been over before its commit is withdrawn: a foot contact from the
// kick's last pose arrives with the next fixed step, which a frame may not have.
constexpr float kKickGrace = 0.1f;

// The match is case-sensitive and finds "Kick" anywhere in the name. An empty name is no kick,
// which Ended() relies on when there is no next state.
bool IsKickState(const std::string& state) {
    return state.find("Kick") != std::string::npos;
}

// The branch is chosen at compile time by the variant. The result is null while no preview is
// registered, so callers test it.
template <class Traits>
TrajectoryPreview* Preview() {
    if constexpr (Traits::kVariant == ShotVariant::Football) {
        return DrawTrajectoryG2::Ins.get();
    } else {
        return DrawTrajectory::Ins.get();
    }
}

}  // namespace

// Takes a snapshot of the state playing at the commit, against which Ended() recognises the start
// of the new kick. With a null animator watching() stays false, so the commit is not withdrawn by
// the watch.
void KickWatch::Begin(engine::Animator* animator) {
    animator_ = engine::Ref<engine::Animator>(animator);
    entered_ = false;
    over_ = false;
    if (animator != nullptr) {
        const engine::AnimatorStateInfo info = animator->GetCurrentStateInfo();
        startState_ = info.name;
        lastTime_ = info.normalizedTime;
    }
}

// Works in two phases: first it waits for a kick state to be entered, then for that kick to be
// over for kKickGrace without a break. It keeps its progress in the fields between calls.
bool KickWatch::Ended() {
    engine::Animator* animator = animator_.get();
    if (animator == nullptr) {
        return false;
    }
    const engine::AnimatorStateInfo current = animator->GetCurrentStateInfo();
    const bool fading = animator->IsInTransition();
    const std::string next = fading ? animator->GetNextStateInfo().name : std::string();
    if (!entered_) {
        if (current.name != startState_) {
            // An empty startState_ means that the starting state has been left, so a kick state
            // seen from now on is a new one.
            startState_.clear();  // left the state it was in at the commit
        }
        // The commit may come while an earlier kick state is still playing. The name then does not
        // change, and only time running backwards shows the new kick: 0.9 at the commit and 0.05 a
        // frame later counts as a restart.
        const bool restarted = IsKickState(current.name) && current.name == startState_ &&
                               current.normalizedTime < lastTime_;
        entered_ =
            IsKickState(next) || restarted || (IsKickState(current.name) && startState_.empty());
        lastTime_ = current.normalizedTime;
        return false;
    }
    // In a kick state, the kick is over once a clip that does not loop has reached its end and no
    // fade is running. In another state, it is over unless the animator is fading into a kick, as
    // it is in the first frames of a blend from idle.
    const bool over = IsKickState(current.name)
                          ? !current.loop && current.normalizedTime >= 1.0f && !fading
                          : !IsKickState(next);
    if (!over) {
        // A kick seen again restarts the grace period, so separate short gaps do not add up.
        over_ = false;
        return false;
    }
    if (!over_) {
        over_ = true;
        overSince_ = engine::Time::time();
    }
    // Over first seen at 5.00 s gives false at 5.05 s and true at 5.12 s.
    if (engine::Time::time() - overSince_ < kKickGrace) {
        return false;
    }
    // Dropping the animator makes watching() false, so one kick is reported only once.
    End();
    return true;
}

// The characters are looked up by object name. One that is not found stays null here and is
// reported at the foot contact.
template <class Base, class Traits>
void KickShooter<Base, Traits>::Start() {
    if (const Spawner* spawner = Spawner::Ins.get()) {
        ballNumber_ = static_cast<int>(spawner->listBall.size());
    }
    rb = engine::Ref<engine::Rigidbody>(this->template GetComponent<engine::Rigidbody>());
    animBall = engine::Ref<engine::Animator>(this->template GetComponent<engine::Animator>());
    engine::World& world = this->object().world();
    if (engine::SceneObject* user = world.Find(Traits::kUserName)) {
        characterMan = engine::Ref<UserCharacter>(user->GetComponent<UserCharacter>());
    }
    if (engine::SceneObject* enemy = world.Find(Traits::kEnemyName)) {
        characterManEnemy = engine::Ref<EnemyCharacter>(enemy->GetComponent<EnemyCharacter>());
    }
}

template <class Base, class Traits>
void KickShooter<Base, Traits>::Gone() {
    // The number kept from Start is sent because the spawner's list may have grown since then.
    EmitBallDestroyed(ballNumber_);
}

template <class Base, class Traits>
bool KickShooter<Base, Traits>::IsUserTurn() const {
    const Spawner* spawner = Spawner::Ins.get();
    if (spawner == nullptr) {
        ReportMissing(*this, Traits::kType, "Spawner::Ins");
        // Without a spawner the turn counts as the user's.
        return true;
    }
    // The qualifier is needed: inside the class the member of the same name hides the free
    // function.
    return match::IsUserTurn(spawner->listBall.size());
}

// A missing referee counts as an undecided match, so the balls stay playable.
template <class Base, class Traits>
bool KickShooter<Base, Traits>::MatchDecided() const {
    if constexpr (Traits::kVariant == ShotVariant::Football) {
        const GameController* referee =
            TargetOrReport(GameController::Ins, *this, Traits::kType, "GameController::Ins");
        return referee != nullptr && referee->isStopShoot;
    } else {
        const GameController2* referee =
            TargetOrReport(GameController2::Ins, *this, Traits::kType, "GameController2::Ins");
        return referee != nullptr && referee->isStopShoot;
    }
}

template <class Base, class Traits>
void KickShooter<Base, Traits>::Update() {
    if (isKick) {
        // Runs on every frame while isKick is set; the isShoot test in Shoot keeps the force to a
        // single launch.
        Shoot(mouseReleasePos - mousePressDownPos);
    }
    WatchKick();
    if (MatchDecided()) {
        // Locks the ball: with isKickBall set, drags and releases are ignored. The watch has to
        // end too, or it could later report a kick withdrawn on a locked ball. Shoot has already
        // run in this frame, so a contact made before it still launches.
        isKick = false;
        isKickBall = true;
        kickWatch_.End();
    }
}

template <class Base, class Traits>
void KickShooter<Base, Traits>::WatchKick() {
    // Only a ball that is committed but not yet touched is watched. After a contact the end of the
    // animation no longer matters.
    if (!isKickBall || isKick || isShoot || !kickWatch_.watching()) {
        return;
    }
    if (kickWatch_.Ended()) {
        isKickBall = false;
        EmitKickWithdrawn(IsUserTurn());
    }
}

template <class Base, class Traits>
void KickShooter<Base, Traits>::OnMouseDown() {
    const engine::Vec2 pointer = engine::Input::mousePressPosition();
    mousePressDownPos = engine::Vec3(pointer, 0.0f);
    const bool user = IsUserTurn();
    if (user) {
        if (ConvertCharacter* display = ConvertCharacter::Ins()) {
            SetActive(display->lineBallSky, true, *display, "ConvertCharacter", "lineBallSky");
        } else {
            ReportMissing(*this, Traits::kType, "ConvertCharacter::Ins");
        }
    }
    EmitPress(pointer.x, pointer.y, user);
}

// Uses the same LaunchForce call as Shoot, so the arc follows the force that the drag would give.
// Without a preview or a body it reports the gap and returns the ball's own position with cell -1.
template <class Base, class Traits>
PreviewEnd KickShooter<Base, Traits>::ShowPreview(engine::Vec3 drag) {
    const engine::Vec3 here = this->transform().position();
    TrajectoryPreview* preview = Preview<Traits>();
    engine::Rigidbody* body = rb.get();
    if (preview == nullptr) {
        ReportMissing(*this, Traits::kType, "the trajectory preview");
    } else if (body == nullptr) {
        ReportMissing(*this, Traits::kType, "rb");
    } else {
        return ShowLaunch(*preview, LaunchForce(Traits::kVariant, drag, forceMultipler), *body,
                          here);
    }
    return {here, -1};
}

template <class Base, class Traits>
void KickShooter<Base, Traits>::OnMouseDrag() {
    if (!isShoot && !isKickBall) {
        ShowPreview(engine::Vec3(engine::Input::mousePosition(), 0.0f) - mousePressDownPos);
    }
}

template <class Base, class Traits>
void KickShooter<Base, Traits>::OnMouseUp() {
    // A committed or locked ball ignores the release, so mouseReleasePos still holds the committed
    // drag when Shoot needs it.
    if (isKickBall) {
        return;
    }
    const engine::Vec2 pointer = engine::Input::mousePosition();
    mouseReleasePos = engine::Vec3(pointer, 0.0f);
    const engine::Vec3 drag = mouseReleasePos - mousePressDownPos;
    // The arc of the drag as released, for the event; then it goes.
    const PreviewEnd end = ShowPreview(drag);
    if (TrajectoryPreview* preview = Preview<Traits>()) {
        preview->HideLine();
    }
    // Sent before the commit test, so a drag too weak or in the wrong direction to kick is
    // announced as well.
    EmitRelease(pointer.x, pointer.y, drag.x, drag.y, end.cell, end.point);
    if (!CommitsKick(Traits::kVariant, drag.y)) {
        // Nothing starts: the hint of the press goes with the arc.
        if (ConvertCharacter* display = ConvertCharacter::Ins()) {
            SetActive(display->lineBallSky, false, *display, "ConvertCharacter", "lineBallSky");
        }
        return;
    }
    const bool user = IsUserTurn();
    engine::Animator* kicker = nullptr;
    if (user) {
        AnimController* controller =
            TargetOrReport(AnimController::Ins, *this, Traits::kType, "AnimController::Ins");
        // Leaving before isKickBall is set keeps the ball ready for another drag.
        if (controller == nullptr) {
            return;
        }
        controller->SetAnimation(AnimController::AnimationType::isKick);
        controller->SetAnimation(AnimController::AnimationType::stateChangeOff);
        kicker = controller->animator.get();
        // An unset animator field falls back to the Animator on the controller's own object. If
        // that is missing as well, the kick goes unwatched.
        if (kicker == nullptr) {
            kicker = controller->template GetComponent<engine::Animator>();
        }
    } else {
        AnimEnemyController* controller = AnimEnemyController::Ins();
        if (controller == nullptr) {
            ReportMissing(*this, Traits::kType, "AnimEnemyController::Ins");
            return;
        }
        controller->SetAnimation(AnimEnemyController::AnimationType::Kick);
        controller->SetAnimation(AnimEnemyController::AnimationType::stateChangeOff);
        kicker = controller->animEnemy.get();
        if (kicker == nullptr) {
            kicker = controller->template GetComponent<engine::Animator>();
        }
    }
    isKickBall = true;
    if (!isShoot) {
        kickWatch_.Begin(kicker);
    }
    EmitKickCommitted(user);
}

// Static, with the character passed by value, so the coroutine holds its own reference and nothing
// of the ball, which may be destroyed during the wait. The reference is tested again afterwards
// because the character may be gone too.
template <class Base, class Traits>
engine::Routine KickShooter<Base, Traits>::WalkPlayer(engine::Ref<UserCharacter> character) {
    co_await engine::WaitForSeconds(1.7f);
    if (UserCharacter* c = character.get()) {
        c->WalkingPosPlayer();
    }
}

template <class Base, class Traits>
engine::Routine KickShooter<Base, Traits>::WalkPlayerEnemy(engine::Ref<EnemyCharacter> character) {
    co_await engine::WaitForSeconds(1.7f);
    if (EnemyCharacter* c = character.get()) {
        c->WalkingPosPlayer();
    }
}

// Moves the ball from committed to launching. The side that kicked walks back at once, while the
// other side starts its walk after 1.7 seconds. A missing character is reported and skipped, and
// the launch still goes ahead.
template <class Base, class Traits>
void KickShooter<Base, Traits>::FootContact(bool userKicked) {
    isKickBall = false;
    isKick = true;
    // The contact has come, so the end of the animation must not withdraw this kick.
    kickWatch_.End();
    if (engine::Animator* ball = TargetOrReport(animBall, *this, Traits::kType, "animBall")) {
        ball->SetTrigger(Traits::kSkyTrigger);
    }
    UserCharacter* user = TargetOrReport(characterMan, *this, Traits::kType, "characterMan");
    EnemyCharacter* enemy =
        TargetOrReport(characterManEnemy, *this, Traits::kType, "characterManEnemy");
    // The walks run on the characters, so that they go on after the ball is gone.
    if (userKicked) {
        if (user != nullptr) {
            user->WalkingBack();
        }
        if (enemy != nullptr) {
            enemy->StartRoutine(WalkPlayerEnemy(characterManEnemy));
        }
    } else {
        if (user != nullptr) {
            user->StartRoutine(WalkPlayer(characterMan));
        }
        if (enemy != nullptr) {
            enemy->WalkingBack();
        }
    }
}

// The tag of the touching collider tells who kicked: "FootLeft" is the user and "FootRight" the
// enemy.
template <class Base, class Traits>
void KickShooter<Base, Traits>::OnTriggerEnter(engine::Collider& other) {
    if (other.CompareTag("FootRight")) {
        FootContact(false);
    } else if (other.CompareTag("FootLeft")) {
        FootContact(true);
    } else if (other.CompareTag("TickGoal")) {
        // Only the first goal contact counts; vecBall keeps that position for CheckHit to measure
        // from.
        if (!isStop) {
            isStop = true;
            vecBall = this->transform().position();
            if (engine::Animator* ball =
                    TargetOrReport(animBall, *this, Traits::kType, "animBall")) {
                ball->SetTrigger(Traits::kIdleTrigger);
            }
        }
    } else if (other.CompareTag(Traits::kRemovalTag)) {
        this->object().world().Destroy(this->object(), 1.0f);
    }
}

// Without a force or a body it returns with isShoot still false, and Update tries again on the
// next frame.
template <class Base, class Traits>
void KickShooter<Base, Traits>::Shoot(engine::Vec3 Force) {
    if (isShoot) {
        return;
    }
    const std::optional<engine::Vec3> force = LaunchForce(Traits::kVariant, Force, forceMultipler);
    if (!force) {
        return;
    }
    engine::Rigidbody* body = TargetOrReport(rb, *this, Traits::kType, "rb");
    if (body == nullptr) {
        return;
    }
    body->AddForce(*force);
    // Set only after the force has been added. From here on further calls return early, so each
    // ball asks for one successor.
    isShoot = true;
    EmitLaunch(force->x, force->y, force->z);
    if (Spawner* spawner = TargetOrReport(Spawner::Ins, *this, Traits::kType, "Spawner::Ins")) {
        spawner->NewSpawnRequest();
    }
}

// The template bodies are visible only in this source file, so both variants are instantiated here
// for the rest of the program to link against. The arguments must match the base classes of
// DragAndShoot and DragBallSoccer, and a further variant needs its own line.
template class KickShooter<Singleton<DragAndShoot>, FootballTraits>;
template class KickShooter<engine::Behaviour, SoccerTraits>;

namespace {

// Registers the fields that both shooters inherit and returns the builder, so that the football
// type can chain its own fields and operation.
template <class T>
engine::TypeBuilder<T> RegisterKickFields(const char* name) {
    return engine::TypeRegistry::Register<T>(name)
        .Field("mousePressDownPos", &T::mousePressDownPos)
        .Field("mouseReleasePos", &T::mouseReleasePos)
        .Field("rb", &T::rb)
        .Field("isShoot", &T::isShoot)
        .Field("isKick", &T::isKick)
        .Field("isKickBall", &T::isKickBall)
        .Field("animBall", &T::animBall)
        .Field("characterMan", &T::characterMan)
        .Field("characterManEnemy", &T::characterManEnemy)
        .Field("forceMultipler", &T::forceMultipler)
        .Field("isStop", &T::isStop)
        .Field("vecBall", &T::vecBall);
}

}  // namespace

void RegisterKickShooterTypes() {
    RegisterKickFields<DragAndShoot>("DragAndShoot")
        .Field("needDontDestroy", &DragAndShoot::needDontDestroy)
        .Field("distance1", &DragAndShoot::distance1)
        .Field("min", &DragAndShoot::min)
        .Operation("CheckHit", &DragAndShoot::CheckHit);
    RegisterKickFields<DragBallSoccer>("DragBallSoccer");
}

}  // namespace match

// Measures from vecBall to each cell in x and y only, stores the distances in distance1 and
// switches on the marker of the nearest cell. Until a goal contact has been recorded, vecBall is
// the origin.
void DragAndShoot::CheckHit() {
    GameController* referee =
        match::TargetOrReport(GameController::Ins, *this, "DragAndShoot", "GameController::Ins");
    Spawner* spawner = match::TargetOrReport(Spawner::Ins, *this, "DragAndShoot", "Spawner::Ins");
    if (referee == nullptr || spawner == nullptr) {
        return;
    }
    // The shorter list sets the limit: 9 cells with a distance1 of length 4 measures only the
    // first 4.
    const std::size_t cells = std::min(distance1.size(), referee->listUmbrellas.size());
    for (std::size_t i = 0; i < cells; ++i) {
        Umbrella* cell = referee->listUmbrellas[i].get();
        if (cell == nullptr) {
            match::ReportMissing(*this, "DragAndShoot", "GameController::listUmbrellas");
            // Stops before min and the markers are touched, though the distances of earlier cells
            // have already been overwritten.
            return;
        }
        const engine::Vec3 p = cell->transform().position();
        distance1[i] = std::sqrt((p.x - vecBall.x) * (p.x - vecBall.x) +
                                 (p.y - vecBall.y) * (p.y - vecBall.y));
    }
    // min_element on an empty range returns its end, which must not be dereferenced below.
    if (cells == 0) {
        return;
    }
    min = *std::min_element(distance1.begin(), distance1.begin() + static_cast<long>(cells));
    // The parity of the ball count picks the sign: 4 balls mark an O, 5 an X.
    const bool even = spawner->listBall.size() % 2 == 0;
    std::vector<engine::Ref<engine::SceneObject>>& marks =
        even ? referee->listObjectO : referee->listObjectX;
    for (std::size_t i = 0; i < cells; ++i) {
        // Exact comparison works because min is a copy of one of these entries. Ties are all
        // marked: with the ball at (0, 0), cells at (3, 4) and (-3, 4) are both 5 away. The size
        // test covers a marker list shorter than the cells.
        if (distance1[i] == min && i < marks.size()) {
            match::SetActive(marks[i], true, *this, "DragAndShoot",
                             even ? "GameController::listObjectO" : "GameController::listObjectX");
        }
    }
}
