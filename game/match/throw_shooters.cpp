/*
 * Turns pointer drags into thrown balls. In DragThrowBall a press and a release only store two
 * screen points and start the character's throw; Update holds the ball until it sees a character's
 * isSkyBall, then launches it with the stored drag. ThrowBallMan follows the same path but waits
 * for AnimController's isThrow and uses the football force. Both draw their preview through the
 * shared DrawTrajectoryG3 and set isShoot so that one ball launches once. A launch asks the
 * spawner for the next ball, and it is that ball's creation, not the throw, that changes the turn.
 */
#include "game/match/throw_shooters.h"

#include "platform/core/reflection.h"
#include "platform/core/scene_object.h"
#include "platform/core/transform.h"
#include "platform/core/world.h"
#include "platform/input/input.h"
#include "platform/physics/physics.h"

#include "game/match/anim_controllers.h"
#include "game/match/cells.h"
#include "game/match/draw_trajectory.h"
#include "game/match/game_controller.h"
#include "game/match/launch.h"
#include "game/match/match_events.h"
#include "game/match/required.h"
#include "game/match/spawner.h"
#include "game/match/turn_displays.h"

namespace {

// Sends the release point, the drag and the preview's end. A press at (280, 200) released at (300,
// 500) gives a drag of (20, 300).
void EmitRelease(engine::Vec2 release, engine::Vec3 press, const match::PreviewEnd& end) {
    match::EmitRelease(release.x, release.y, release.x - press.x, release.y - press.y, end.cell,
                       end.point);
}

void EmitLaunch(engine::Vec3 force) {
    match::EmitLaunch(force.x, force.y, force.z);
}

// The one preview is shared by both shooters; a missing one is reported under the caller's type.
DrawTrajectoryG3* Preview(const engine::Component& owner, const char* type) {
    return match::TargetOrReport(DrawTrajectoryG3::Ins, owner, type, "DrawTrajectoryG3::Ins");
}

}  // namespace

// DragThrowBall ----------------------------------------------------------------------------------

void DragThrowBall::Start() {
    // Remembered now because listBall keeps growing, while OnDestroy has to name this ball and not
    // the latest one.
    if (const SpawnerG3* spawner = SpawnerG3::Ins.get()) {
        ballNumber_ = static_cast<int>(spawner->listBall.size());
    }
    rb = engine::Ref<engine::Rigidbody>(GetComponent<engine::Rigidbody>());
    engine::World& world = object().world();
    // The characters are found by object name. If a name is not found the field stays as it was,
    // and Update reports it when unset.
    if (engine::SceneObject* user = world.Find("Armature.002")) {
        manThrow = engine::Ref<CharacterThrowBall>(user->GetComponent<CharacterThrowBall>());
    }
    if (engine::SceneObject* enemy = world.Find("Armature.002_Enemy")) {
        manEnemyThrow = engine::Ref<AnimEnemyThrow>(enemy->GetComponent<AnimEnemyThrow>());
    }
}

// Reads the live count, so the answer changes when the next ball is created. Without a spawner the
// turn counts as the user's.
bool DragThrowBall::IsUserTurn() const {
    const SpawnerG3* spawner =
        match::TargetOrReport(SpawnerG3::Ins, *this, "DragThrowBall", "SpawnerG3::Ins");
    return spawner == nullptr || match::IsUserTurn(spawner->listBall.size());
}

// The order matters: the ball is first held, then released and launched if a throw moment has
// come, and last the referee is asked whether shooting has stopped.
void DragThrowBall::Update() {
    CharacterThrowBall* user = match::TargetOrReport(manThrow, *this, "DragThrowBall", "manThrow");
    AnimEnemyThrow* enemy =
        match::TargetOrReport(manEnemyThrow, *this, "DragThrowBall", "manEnemyThrow");
    engine::Rigidbody* body = match::TargetOrReport(rb, *this, "DragThrowBall", "rb");
    // A missing character simply never throws; the other side's throw still works.
    const bool userThrows = user != nullptr && user->isSkyBall;
    const bool enemyThrows = enemy != nullptr && enemy->isSkyBall;
    // Held: only the user's throw moment is looked at here, so on the opponent's the ball is put
    // on its stand once more and let go in the same frame.
    if (!userThrows && !isThrow) {
        const char* holder = IsUserTurn() ? "PosBall" : "PosBallEnemy";
        if (body != nullptr) {
            // Kinematic while held, so that gravity and contacts do not move the ball off its
            // stand between frames.
            body->SetIsKinematic(true);
        }
        if (engine::SceneObject* stand = object().world().Find(holder)) {
            transform().SetPosition(stand->transform().position() + kHoldOffset);
        } else {
            match::ReportMissing(*this, "DragThrowBall", holder);
        }
    }
    for (const bool throws : {userThrows, enemyThrows}) {
        if (throws) {
            if (body != nullptr) {
                // Must come before Shoot, since a kinematic body does not respond to forces.
                body->SetIsKinematic(false);
            }
            // Stays set, so later frames no longer pull the ball back to its stand. Shoot may be
            // called again while isSkyBall lasts, but isShoot lets only the first call through.
            isThrow = true;
            Shoot(mouseReleasePos - mousePressDownPos);
        }
    }
    const GameController3* referee =
        match::TargetOrReport(GameController3::Ins, *this, "DragThrowBall", "GameController3::Ins");
    // isKickBall blocks drags and releases but is not read by Shoot, so a throw whose release was
    // already accepted still launches.
    if (referee != nullptr && referee->isStopShoot) {
        isKickBall = true;
    }
}

void DragThrowBall::OnMouseDown() {
    // A ball already thrown is out of play: it takes no press.
    if (isThrow) {
        return;
    }
    const engine::Vec2 pointer = engine::Input::mousePressPosition();
    // z is 0 here and in the release point, so the drag lies in the screen plane.
    mousePressDownPos = engine::Vec3(pointer, 0.0f);
    const bool user = IsUserTurn();
    // The line belongs to the user's aim, so a press in the opponent's turn does not show it; the
    // press event goes out for either side.
    if (user) {
        if (ConvertCharacterThrowBall* display = ConvertCharacterThrowBall::Ins()) {
            match::SetActive(display->lineBallSky, true, *display, "ConvertCharacterThrowBall",
                             "lineBallSky");
        } else {
            match::ReportMissing(*this, "DragThrowBall", "ConvertCharacterThrowBall::Ins");
        }
    }
    match::EmitPress(pointer.x, pointer.y, user);
}

match::PreviewEnd DragThrowBall::ShowPreview(engine::Vec3 drag) {
    const engine::Vec3 here = transform().position();
    DrawTrajectoryG3* preview = Preview(*this, "DragThrowBall");
    engine::Rigidbody* body = match::TargetOrReport(rb, *this, "DragThrowBall", "rb");
    if (preview == nullptr || body == nullptr) {
        // With nothing to draw on or no body to compute for, the end is the ball's own position
        // and the cell is -1.
        return {here, -1};
    }
    // The push the throw will give: the user's with 3, the opponent's with the ball's multiplier.
    const float factor = IsUserTurn() ? 3.0f : forceMultipler;
    std::optional<engine::Vec3> force;
    // The same test decides in OnMouseUp whether a throw starts, so an arc is drawn only for a
    // drag that would be accepted. Otherwise force stays empty.
    if (CommitsKick(ShotVariant::Throw, drag.y)) {
        force = LaunchForce(ShotVariant::Throw, drag, factor);
    }
    return match::ShowLaunch(*preview, force, *body, here);
}

void DragThrowBall::OnMouseDrag() {
    // Once the ball has been let go or the match is decided, a drag still in progress draws
    // nothing more.
    if (!isThrow && !isShoot && !isKickBall) {
        ShowPreview(engine::Vec3(engine::Input::mousePosition(), 0.0f) - mousePressDownPos);
    }
}

void DragThrowBall::OnMouseUp() {
    if (isKickBall || isThrow) {
        return;
    }
    const engine::Vec2 pointer = engine::Input::mousePosition();
    const engine::Vec3 drag = engine::Vec3(pointer, 0.0f) - mousePressDownPos;
    // Computed again because the pointer may have moved since the last drag event. The line is
    // then hidden at once; only its end is kept, for the release event.
    const match::PreviewEnd end = ShowPreview(drag);
    if (DrawTrajectoryG3* preview = Preview(*this, "DragThrowBall")) {
        preview->HideLine();
    }
    // Sent before the direction test, so a drag that is taken back is reported too, but no
    // EmitThrowStarted follows it.
    EmitRelease(pointer, mousePressDownPos, end);
    if (!CommitsKick(ShotVariant::Throw, drag.y)) {
        // A drag that does not go forwards would throw the ball at the camera: it is taken back,
        // as a kick's short drag is, and a throw already started keeps its own drag.
        if (ConvertCharacterThrowBall* display = ConvertCharacterThrowBall::Ins()) {
            match::SetActive(display->lineBallSky, false, *display, "ConvertCharacterThrowBall",
                             "lineBallSky");
        }
        return;
    }
    // Stored only for an accepted drag, as Update reads it later, at the throw moment.
    mouseReleasePos = engine::Vec3(pointer, 0.0f);
    using Type = ThrowAnimationType;
    // The ball does not leave here. The thrower of the side to play gets its animation, and Update
    // lets the ball go when it sees isSkyBall.
    const bool user = IsUserTurn();
    if (user) {
        if (CharacterThrowBall* thrower =
                match::TargetOrReport(manThrow, *this, "DragThrowBall", "manThrow")) {
            thrower->SetAnimation(Type::throwball);
            thrower->SetAnimation(Type::PrepareOff);
        }
    } else if (AnimEnemyThrow* thrower =
                   match::TargetOrReport(manEnemyThrow, *this, "DragThrowBall", "manEnemyThrow")) {
        thrower->SetAnimation(Type::throwball);
        thrower->SetAnimation(Type::PrepareOff);
    }
    match::EmitThrowStarted(user);
}

void DragThrowBall::OnDestroy() {
    match::EmitBallDestroyed(ballNumber_);
}

void DragThrowBall::OnTriggerEnter(engine::Collider& other) {
    if (other.CompareTag("FootRight")) {
        isKickBall = false;
    }
}

void DragThrowBall::OnCollisionEnter(engine::Collision& collision) {
    // A thrown ball that reaches the ground without marking a balloon has missed: it leaves the
    // field a second later. A ball that marked one is removed by its balloon.
    if (isThrow && collision.CompareTag("Field") && GetComponent<BallMark>() == nullptr &&
        !removing_) {
        // Further contacts with the field during the delay must not schedule a second removal.
        removing_ = true;
        object().world().Destroy(object(), kMissRemoval);
    }
}

// Applies the force if the drag gives one and a body exists. In either case the ball counts as
// shot and the next one is requested, so the match moves on even when no force was applied.
void DragThrowBall::Push(float factor, engine::Vec3 Force) {
    const std::optional<engine::Vec3> force = LaunchForce(ShotVariant::Throw, Force, factor);
    engine::Rigidbody* body = match::TargetOrReport(rb, *this, "DragThrowBall", "rb");
    if (force && body != nullptr) {
        body->AddForce(*force);
        EmitLaunch(*force);
    }
    isShoot = true;
    if (SpawnerG3* spawner =
            match::TargetOrReport(SpawnerG3::Ins, *this, "DragThrowBall", "SpawnerG3::Ins")) {
        spawner->NewSpawnRequest();
    }
}

// The user's push has the fixed factor 3; the opponent's takes forceMultipler, which the level can
// set and which is 3 by default. The references are read without a report because Update has just
// made one.
void DragThrowBall::Shoot(engine::Vec3 Force) {
    if (isShoot) {
        return;
    }
    const CharacterThrowBall* user = manThrow.get();
    const AnimEnemyThrow* enemy = manEnemyThrow.get();
    if (user != nullptr && user->isSkyBall) {
        Push(3.0f, Force);
    }
    if (enemy != nullptr && enemy->isSkyBall) {
        Push(forceMultipler, Force);
    }
}

engine::Routine DragThrowBall::StopBall() {
    co_await engine::WaitForSeconds(0.23f);
    isThrow = true;
}

// ThrowBallMan -----------------------------------------------------------------------------------

void ThrowBallMan::Start() {
    rb = engine::Ref<engine::Rigidbody>(GetComponent<engine::Rigidbody>());
}

// Moves the ball to the hand every frame until the controller's isThrow, then calls Shoot every
// frame. Without a controller the ball is left where it is.
void ThrowBallMan::Update() {
    const AnimController* controller =
        match::TargetOrReport(AnimController::Ins, *this, "ThrowBallMan", "AnimController::Ins");
    if (controller == nullptr) {
        return;
    }
    if (!controller->isThrow) {
        if (engine::SceneObject* hand = object().world().Find("PosBallThrow")) {
            transform().SetPosition(hand->transform().position());
        } else {
            match::ReportMissing(*this, "ThrowBallMan", "PosBallThrow");
        }
    } else {
        Shoot(mouseReleasePos - mousePressDownPos);
    }
}

void ThrowBallMan::Shoot(engine::Vec3 Force) {
    if (isShoot) {
        return;
    }
    // The football variant's launch, on the football variant's spawner.
    const std::optional<engine::Vec3> force = LaunchForce(ShotVariant::Football, Force, 3.0f);
    engine::Rigidbody* body = match::TargetOrReport(rb, *this, "ThrowBallMan", "rb");
    // Returns before isShoot is set, so Update tries again next frame and no new ball is requested
    // for a launch that did not happen.
    if (!force || body == nullptr) {
        return;
    }
    body->AddForce(*force);
    isShoot = true;
    EmitLaunch(*force);
    if (Spawner* spawner =
            match::TargetOrReport(Spawner::Ins, *this, "ThrowBallMan", "Spawner::Ins")) {
        spawner->NewSpawnRequest();
    }
}

void ThrowBallMan::OnMouseDown() {
    const engine::Vec2 pointer = engine::Input::mousePressPosition();
    mousePressDownPos = engine::Vec3(pointer, 0.0f);
    // The turn comes from the football spawner, and counts as the user's when there is none.
    const Spawner* spawner = Spawner::Ins.get();
    match::EmitPress(pointer.x, pointer.y,
                     spawner == nullptr || match::IsUserTurn(spawner->listBall.size()));
}

match::PreviewEnd ThrowBallMan::ShowPreview(engine::Vec3 drag) {
    DrawTrajectoryG3* preview = Preview(*this, "ThrowBallMan");
    engine::Rigidbody* body = match::TargetOrReport(rb, *this, "ThrowBallMan", "rb");
    if (preview == nullptr || body == nullptr) {
        return {transform().position(), -1};
    }
    // Its push is the football variant's.
    return match::ShowLaunch(*preview, LaunchForce(ShotVariant::Football, drag, 3.0f), *body,
                             transform().position());
}

void ThrowBallMan::OnMouseDrag() {
    // The preview stops once the ball is launched; until then each drag event redraws it from the
    // press point.
    if (!isShoot) {
        ShowPreview(engine::Vec3(engine::Input::mousePosition(), 0.0f) - mousePressDownPos);
    }
}

void ThrowBallMan::OnMouseUp() {
    // Stored without a direction test: whether the drag gives a force is left to LaunchForce, both
    // in the preview and in Shoot.
    mouseReleasePos = engine::Vec3(engine::Input::mousePosition(), 0.0f);
    const match::PreviewEnd end = ShowPreview(mouseReleasePos - mousePressDownPos);
    if (DrawTrajectoryG3* preview = Preview(*this, "ThrowBallMan")) {
        preview->HideLine();
    }
    EmitRelease(engine::Vec2(mouseReleasePos), mousePressDownPos, end);
}

namespace match {

void RegisterThrowShooterTypes() {
    engine::TypeRegistry::Register<DragThrowBall>("DragThrowBall")
        .Field("isThrow", &DragThrowBall::isThrow)
        .Field("mousePressDownPos", &DragThrowBall::mousePressDownPos)
        .Field("mouseReleasePos", &DragThrowBall::mouseReleasePos)
        .Field("rb", &DragThrowBall::rb)
        .Field("isShoot", &DragThrowBall::isShoot)
        .Field("isKickBall", &DragThrowBall::isKickBall)
        .Field("manThrow", &DragThrowBall::manThrow)
        .Field("manEnemyThrow", &DragThrowBall::manEnemyThrow)
        .Field("forceMultipler", &DragThrowBall::forceMultipler)
        .Operation("StopBall", engine::ArgumentKind::None,
                   [](DragThrowBall& ball, const engine::OperationArgument&) {
                       // StopBall is a coroutine that waits, so the operation passes it to
                       // StartRoutine instead of binding it as a plain method.
                       ball.StartRoutine(ball.StopBall());
                   });
    engine::TypeRegistry::Register<ThrowBallMan>("ThrowBallMan")
        .Field("mousePressDownPos", &ThrowBallMan::mousePressDownPos)
        .Field("mouseReleasePos", &ThrowBallMan::mouseReleasePos)
        .Field("rb", &ThrowBallMan::rb)
        .Field("isShoot", &ThrowBallMan::isShoot)
        .Field("forceMultipler", &ThrowBallMan::forceMultipler);
}

}  // namespace match
