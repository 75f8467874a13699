/*
 * Finds the ball that the side to play would shoot, waits until it and its shooter have come to
 * rest, and works out the press and release points that send it to a chosen cell. The live referee
 * selects the variant, the spawner's children give the newest ready ball, and the turn picks the
 * character. ReadyToShoot needs one call a frame, since its counters count calls. Plan solves the
 * drag first, then checks the flight against the colliders and the two points against the screen,
 * and throws at the first check that fails; Aim returns only its drag.
 */
#include "game/match/aim_solver.h"

#include <cmath>
#include <cstdint>
#include <optional>
#include <sstream>

#include "platform/anim/animator.h"
#include "platform/base/error.h"
#include "platform/core/scene_object.h"
#include "platform/core/time.h"
#include "platform/core/transform.h"
#include "platform/core/world.h"
#include "platform/input/picking/collider_picking.h"
#include "platform/physics/physics.h"
#include "platform/render/camera.h"
#include "platform/render/screen.h"

#include "game/match/anim_controllers.h"
#include "game/match/characters.h"
#include "game/match/flight.h"
#include "game/match/game_controller.h"
#include "game/match/kick_shooters.h"
#include "game/match/spawner.h"
#include "game/match/throw_shooters.h"

namespace {

// How near its kicking spot a character must stand to kick (metres, along the ground).
constexpr float kAtSpot = 0.1f;
// How far a settled object may drift in a frame.
constexpr float kStill = 1e-4f;

// The live referee's cells, in cell order; empty without a referee.
std::vector<engine::SceneObject*> Cells() {
    std::vector<engine::SceneObject*> cells;
    auto collect = [&cells](const auto& list) {
        for (const auto& cell : list) {
            // A missing cell keeps its place as nullptr: the index in this list is the cell
            // number, so leaving it out would shift the cells after it.
            cells.push_back(cell ? &cell->object() : nullptr);
        }
    };
    // The referees are asked in the order 3, 2, 1, as in PlayedVariant and Decided. The three must
    // agree, or the cells, the variant and the decision could come from different referees.
    if (GameController3* referee = GameController3::Ins.get()) {
        collect(referee->listBalloon);
    } else if (GameController2* referee2 = GameController2::Ins.get()) {
        collect(referee2->listUmbrellas);
    } else if (GameController* referee1 = GameController::Ins.get()) {
        collect(referee1->listUmbrellas);
    }
    return cells;
}

// The variant of the live referee, when it has cells to shoot at.
std::optional<ShotVariant> PlayedVariant() {
    // A live referee with an empty list gives no variant at all; the ones after it are not asked.
    auto when = [](bool hasCells, ShotVariant variant) {
        return hasCells ? std::optional<ShotVariant>(variant) : std::nullopt;
    };
    if (const GameController3* referee = GameController3::Ins.get()) {
        return when(!referee->listBalloon.empty(), ShotVariant::Throw);
    }
    if (const GameController2* referee = GameController2::Ins.get()) {
        return when(!referee->listUmbrellas.empty(), ShotVariant::Soccer);
    }
    if (const GameController* referee = GameController::Ins.get()) {
        return when(!referee->listUmbrellas.empty(), ShotVariant::Football);
    }
    return std::nullopt;
}

bool Decided() {
    if (GameController3* referee = GameController3::Ins.get())
        return referee->isStopShoot;
    if (GameController2* referee = GameController2::Ins.get())
        return referee->isStopShoot;
    if (GameController* referee = GameController::Ins.get())
        return referee->isStopShoot;
    return false;
}

// Rounds to whole pixels for the messages, so (100.4, 99.6) shows as (100, 100).
std::string Show(engine::Vec2 p) {
    std::ostringstream out;
    out << "(" << std::lround(p.x) << ", " << std::lround(p.y) << ")";
    return out.str();
}

// The edges count as on the screen; a NaN coordinate fails the comparisons and does not.
bool OnScreen(engine::Vec2 p) {
    const engine::Vec2 screen = engine::Screen::size();
    return p.x >= 0.0f && p.y >= 0.0f && p.x <= screen.x && p.y <= screen.y;
}

// A character found by name, with the component of it that a shot asks about.
template <class Part>
struct Character {
    engine::Ref<engine::SceneObject> object;
    engine::Ref<Part> part;
};

// The part stays null when the object exists without that component, so callers test the two
// separately.
template <class Part>
Character<Part> FindCharacter(const char* name) {
    Character<Part> found;
    if (engine::SceneObject* object = engine::World::Current().Find(name)) {
        found.object = object;
        found.part = object->GetComponent<Part>();
    }
    return found;
}

// One variant's searches: the shooters below its spawner in the order GetComponentsInChildren
// gives them (the newest last), each with its body, and both sides' characters. They hold while
// the world's structure stands still, since only a made, destroyed, renamed, moved or (de)activated
// object or an added or removed component changes their answers; whether a shooter is ready is
// asked of it at every look-up.
template <class Shooter, class User, class Enemy>
struct VariantSearch {
    struct Kept {
        engine::Ref<Shooter> shooter;
        engine::Ref<engine::Rigidbody> body;
    };
    std::uint64_t version = 0;  // the world's structure they were made in; 0 before the first
    engine::Ref<engine::SceneObject> spawner;
    std::vector<Kept> shooters;
    Character<User> user;
    Character<Enemy> enemy;

    void Update(engine::SceneObject& from, const char* userName, const char* enemyName) {
        const std::uint64_t now = engine::World::Current().structureVersion();
        // Both must match: a changed structure makes the kept lists stale, and another spawner has
        // other children even if the structure is the same.
        if (version == now && spawner.get() == &from) {
            return;
        }
        version = now;
        spawner = engine::Ref<engine::SceneObject>(from);
        shooters.clear();
        // Balls are made under their spawner, which keeps the search to its few children instead
        // of every component of the level.
        for (Shooter* shooter : from.GetComponentsInChildren<Shooter>()) {
            // A shooter without a Rigidbody is kept with a null body; Plan refuses to shoot such a
            // ball.
            shooters.push_back({shooter, shooter->template GetComponent<engine::Rigidbody>()});
        }
        user = FindCharacter<User>(userName);
        enemy = FindCharacter<Enemy>(enemyName);
    }

    // The newest live shooter for which `ready` holds, or nullptr.
    template <class Ready>
    const Kept* Newest(Ready ready) const {
        // The result points into shooters, so it holds only until the next Update clears the list.
        const Kept* newest = nullptr;
        for (const Kept& kept : shooters) {
            const Shooter* shooter = kept.shooter.get();
            if (shooter != nullptr && !shooter->IsDestroyed() && ready(*shooter)) {
                // There is no early exit because the newest comes last: with shooters 0, 1 and 2,
                // of which 0 and 1 are ready, 1 is returned.
                newest = &kept;
            }
        }
        return newest;
    }
};

// Football and soccer share this search and differ only in component types and character names. A
// ball may be found with a null body, shooter or spot; ReadyToShoot and Plan test for these.
template <class Shooter, class User, class Enemy>
BallInPlay FindKickBall(VariantSearch<Shooter, User, Enemy>& search, ShotVariant variant,
                        const char* userName, const char* enemyName) {
    BallInPlay found;
    Spawner* spawner = Spawner::Ins.get();
    if (spawner == nullptr) {
        return found;
    }
    search.Update(spawner->object(), userName, enemyName);
    const auto* ready = search.Newest([](const Shooter& shooter) {
        return !shooter.isShoot && !shooter.isKick && !shooter.isKickBall;
    });
    if (ready == nullptr) {
        return found;
    }
    found.variant = variant;
    found.ball = &ready->shooter->object();
    found.body = ready->body.get();
    found.multiplier = ready->shooter->forceMultipler;
    // The turn follows from the number of balls in the spawner's list, which is read at each call
    // and is not part of the kept searches.
    found.user = match::IsUserTurn(spawner->listBall.size());
    if (found.user) {
        found.shooter = search.user.object.get();
        if (User* user = search.user.part.get())
            found.spot = user->posPlayer.get();
    } else {
        found.shooter = search.enemy.object.get();
        if (Enemy* enemy = search.enemy.part.get())
            found.spot = enemy->posEnemy.get();
    }
    return found;
}

using ThrowSearch = VariantSearch<DragThrowBall, engine::Animator, engine::Animator>;

// Leaves spot null, so ReadyToShoot checks no kicking place in the throw variant.
BallInPlay FindThrowBall(ThrowSearch& search) {
    BallInPlay found;
    SpawnerG3* spawner = SpawnerG3::Ins.get();
    if (spawner == nullptr) {
        return found;
    }
    search.Update(spawner->object(), "Armature.002", "Armature.002_Enemy");
    const ThrowSearch::Kept* ready = search.Newest([](const DragThrowBall& shooter) {
        return !shooter.isThrow && !shooter.isShoot && !shooter.isKickBall;
    });
    if (ready == nullptr) {
        return found;
    }
    const DragThrowBall& ball = *ready->shooter;
    found.variant = ShotVariant::Throw;
    found.ball = &ball.object();
    found.body = ready->body.get();
    found.user = match::IsUserTurn(spawner->listBall.size());
    // The user's throw pushes with 3, the opponent's with the ball's multiplier.
    found.multiplier = found.user ? 3.0f : ball.forceMultipler;
    const Character<engine::Animator>& thrower = found.user ? search.user : search.enemy;
    found.shooter = thrower.object.get();
    // A release has started a throw that has not let the ball go yet: the ball is taken.
    if (found.shooter != nullptr) {
        const engine::Animator* animator = thrower.part.get();
        const bool throwing = found.user ? ball.manThrow && ball.manThrow->isSkyBall
                                         : ball.manEnemyThrow && ball.manEnemyThrow->isSkyBall;
        // Either sign is enough: the flag on the ball's thrower or the animator's parameter. The
        // whole result is dropped, so ReadyToShoot sees no ball and both settle counts start
        // again.
        if (throwing || (animator != nullptr && animator->GetBool("IsBallSky"))) {
            return {};
        }
    }
    return found;
}

}  // namespace

// Each variant has its own search with its own structure version, so none takes another's kept
// results for current.
struct AimSolver::Searches {
    VariantSearch<DragAndShoot, CharacterManFootball, CharacterManEnemyFootball> football;
    VariantSearch<DragBallSoccer, CharacterPlayerSoccer, CharacterEnemySoccer> soccer;
    ThrowSearch throws;

    BallInPlay FindBall() {
        const std::optional<ShotVariant> variant = PlayedVariant();
        if (!variant) {
            return {};
        }
        switch (*variant) {
            case ShotVariant::Football:
                return FindKickBall(football, *variant, "man_football_Player", "manEnemy_football");
            case ShotVariant::Soccer:
                return FindKickBall(soccer, *variant, "man_soccer", "man_Enemy_soccer");
            case ShotVariant::Throw:
                return FindThrowBall(throws);
        }
        return {};
    }
};

// Defined here, like the destructor, because unique_ptr needs the complete Searches type to
// destroy it.
AimSolver::AimSolver() : searches_(std::make_unique<Searches>()) {}

AimSolver::~AimSolver() = default;

// Being static, it has no kept searches and looks through the world anew on each call;
// ReadyToShoot and Plan go through searches_ instead. The result points at world objects, not into
// the temporary.
BallInPlay AimSolver::FindBall() {
    return Searches().FindBall();
}

engine::Vec3 AimSolver::CellTarget(int cell, engine::Collider** volume) {
    const std::vector<engine::SceneObject*> cells = Cells();
    if (cell < 0 || cell >= static_cast<int>(cells.size()) || cells[cell] == nullptr) {
        throw engine::Error("the board has no cell " + std::to_string(cell));
    }
    engine::SceneObject& object = *cells[cell];
    engine::Collider* found = object.GetComponent<engine::Collider>();
    // The collider that GetComponent gives for the cell itself is preferred. If it is absent or
    // solid, the first trigger among the children is taken.
    if (found == nullptr || !found->isTrigger()) {
        found = nullptr;
        for (engine::Collider* c : object.GetComponentsInChildren<engine::Collider>()) {
            if (c->isTrigger()) {
                found = c;
                break;
            }
        }
    }
    if (found == nullptr) {
        throw engine::Error("cell " + std::to_string(cell) + " ('" + object.name() +
                            "') has no trigger volume");
    }
    if (volume != nullptr) {
        *volume = found;
    }
    // The centre is local to the collider, so it goes through the collider's own transform, which
    // may be that of a child and not of the cell.
    return found->transform().TransformPoint(found->center());
}

void AimSolver::Track(Watch& watch, engine::SceneObject* object) {
    if (object == nullptr) {
        watch = {};
        return;
    }
    const engine::Vec3 position = object->transform().position();
    // Movement is measured from the last call, not from where the rest began. A first sight or a
    // change of object sets the count to 0, so an unmoving object reaches 6 on the seventh call.
    if (watch.object.get() != object || glm::length(position - watch.last) > kStill) {
        watch.object = engine::Ref<engine::SceneObject>(object);
        watch.still = 0;
    } else {
        ++watch.still;
    }
    watch.last = position;
}

bool AimSolver::ReadyToShoot() {
    const BallInPlay ball = searches_->FindBall();
    // Both watches and the decided count are updated before any return, so a refusal for another
    // reason does not hold up the settling.
    Track(ball_, ball.ball);
    Track(shooter_, ball.shooter);
    decidedFor_ = Decided() ? decidedFor_ + 1 : 0;
    if (ball.ball == nullptr || decidedFor_ > 0) {
        return false;
    }
    if (ball.spot != nullptr) {
        const engine::Vec3 offset =
            ball.shooter->transform().position() - ball.spot->transform().position();
        // Height is left out: offsets of 0.03 in x and 0.04 in z give 0.05, which is near enough,
        // while 0.3 and 0.4 give 0.5 and the shot waits.
        if (std::hypot(offset.x, offset.z) > kAtSpot) {
            return false;
        }
    }
    // A ball without a shooter has only its own rest to wait for.
    return ball_.still >= kSettleFrames &&
           (ball.shooter == nullptr || shooter_.still >= kSettleFrames);
}

std::string AimSolver::WhyNeverReady() {
    // The count moves only in ReadyToShoot and falls back to 0 on one undecided call. With a
    // patience of 60 * 5 = 300, the reason appears from the 301st decided call in a row.
    return decidedFor_ > kDecidedPatience ? "the match is decided" : "";
}

ShotDrag AimSolver::Aim(int cell) {
    return Plan(cell).drag;
}

// Does not ask ReadyToShoot: a ball that is still moving is planned from where it is now, so the
// caller has to wait for it to settle.
AimedShot AimSolver::Plan(int cell) {
    const BallInPlay ball = searches_->FindBall();
    if (ball.ball == nullptr || ball.body == nullptr) {
        throw engine::Error("no ball is ready to shoot");
    }
    engine::Collider* volume = nullptr;
    AimedShot shot;
    shot.target = CellTarget(cell, &volume);
    shot.start = ball.ball->transform().position();

    // Mass, gravity and the fixed step are read at the time of the call, so a plan holds only
    // while they and the ball's position stay the same.
    LaunchSetup setup;
    setup.variant = ball.variant;
    setup.multiplier = ball.multiplier;
    setup.mass = ball.body->mass();
    setup.start = shot.start;
    setup.gravity = engine::Physics::gravity();
    setup.fixedStep = engine::Time::fixedDeltaTime();
    const AimResult aim = SolveDrag(setup, shot.target);

    // Follow the flight through the colliders: the target's volume must come first.
    const std::vector<engine::SceneObject*> cells = Cells();
    StepFlight(setup, *LaunchVelocity(setup, aim.drag), 500, shot.path);
    bool reached = false;
    // Each pass follows the ball's centre along the straight piece between two neighbouring
    // points, hence the start at 1.
    for (std::size_t i = 1; i < shot.path.size() && !reached; ++i) {
        engine::Vec3 origin = shot.path[i - 1];
        const engine::Vec3 delta = shot.path[i] - origin;
        float remaining = glm::length(delta);
        const engine::Vec3 direction = delta / remaining;
        engine::RaycastHit hit;
        // One piece can cross several colliders. Each round reaches the target, throws, or moves
        // the origin past the volume it met and shortens what remains.
        while (!reached && remaining > 0.0f &&
               engine::Physics::Raycast(origin, direction, hit, remaining)) {
            engine::SceneObject& other = hit.collider->object();
            // The target is tested before the cells below: its volume belongs to a listed cell
            // too, and that loop would turn the hit into an error.
            if (hit.collider == volume || other.transform().IsChildOf(volume->transform())) {
                reached = true;
                // Keeps points 0 to i, so the path ends with the step that enters the volume: a
                // hit between points 11 and 12 leaves 13 points.
                shot.path.resize(i + 1);
                break;
            }
            // The flight starts at the ball's own position, so the ball's colliders can be met and
            // must not count as obstacles.
            const bool own = other.transform().IsChildOf(ball.ball->transform());
            if (!own && !hit.collider->isTrigger()) {
                throw engine::Error("the shot at cell " + std::to_string(cell) +
                                    " would be stopped by '" + other.name() + "'");
            }
            if (!own) {
                for (std::size_t c = 0; c < cells.size(); ++c) {
                    if (cells[c] != nullptr && other.transform().IsChildOf(cells[c]->transform())) {
                        throw engine::Error("the shot at cell " + std::to_string(cell) +
                                            " would reach cell " + std::to_string(c) + " first");
                    }
                }
            }
            // Volumes that do not stop the ball: go on just past them.
            constexpr float kPast = 1e-3f;
            // Starting again exactly at the hit could meet the same volume once more. With 0.3
            // remaining and a hit at 0.1, the next ray starts 0.101 further on and has 0.199 left.
            origin = hit.point + direction * kPast;
            remaining -= hit.distance + kPast;
        }
    }
    if (!reached) {
        throw engine::Error("the shot at cell " + std::to_string(cell) +
                            " does not reach its volume");
    }

    const engine::Camera* camera = engine::Camera::main();
    if (camera == nullptr) {
        throw engine::Error("there is no main camera to aim through");
    }
    const engine::Vec3 onScreen = camera->WorldToScreenPoint(shot.start);
    shot.drag.press = engine::Vec2(onScreen);
    shot.drag.release = shot.drag.press + aim.drag;
    // A point behind the camera can still have x and y within the screen, so the depth is tested
    // as well. The negated form also refuses a NaN depth.
    if (!(onScreen.z > 0.0f) || !OnScreen(shot.drag.press)) {
        throw engine::Error("the ball is not on the screen");
    }
    // The drag has to begin on the ball, so the first collider under the press must be the ball's
    // or one below it; triggers in front of it are passed through.
    const engine::SceneObject* pressed =
        engine::PickColliderObject(shot.drag.press, engine::PickTriggers::PassThrough);
    if (pressed == nullptr || !pressed->transform().IsChildOf(ball.ball->transform())) {
        throw engine::Error("a press on the ball at " + Show(shot.drag.press) +
                            " meets another collider first");
    }
    // A ball on the screen does not ensure this: a press at (500, 100) with a drag of (0, -150)
    // would end at (500, -50).
    if (!OnScreen(shot.drag.release)) {
        throw engine::Error("cell " + std::to_string(cell) + " needs a release at " +
                            Show(shot.drag.release) + ", off the screen");
    }
    return shot;
}
