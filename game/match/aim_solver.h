// The aim solver: on the live match, the press and release points on the screen that make the side
// to play hit a given cell. It inverts the launch for a first guess, refines the drag on the flight
// stepped as the physics world steps it, and then follows that flight through the physics world's
// colliders to check that the target cell's volume is the first thing it meets.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/core/math.h"
#include "platform/core/ref.h"

#include "game/match/launch.h"
#include "game/match/match_script.h"

namespace engine {
class Behaviour;
class Collider;
class Rigidbody;
class SceneObject;
}  // namespace engine

// The ball the side to play would shoot now, as the solver sees it.
struct BallInPlay {
    ShotVariant variant = ShotVariant::Football;
    engine::SceneObject* ball = nullptr;
    engine::Rigidbody* body = nullptr;
    float multiplier = 3.0f;
    bool user = true;
    // The character whose kick or throw launches it; its position has to settle before a shot.
    engine::SceneObject* shooter = nullptr;
    // Where the character stands to kick (kick variants), or nullptr.
    engine::SceneObject* spot = nullptr;
};

struct AimedShot {
    ShotDrag drag;
    engine::Vec3 start{0.0f};
    engine::Vec3 target{0.0f};
    // The centre of the ball at each fixed step of the predicted flight, up to the target.
    std::vector<engine::Vec3> path;
};

class AimSolver : public ShotAimer {
public:
    // Frames the ball and its shooter must have stood still before a shot.
    static constexpr int kSettleFrames = 6;
    // Frames a decided match is given before it counts as the end of shooting: a reload asked for
    // just before may still be on its way.
    static constexpr int kDecidedPatience = 60 * 5;

    AimSolver();
    ~AimSolver() override;

    // The ball that takes the next shot (Ready, in the variant of the live referee), or a ball of
    // nullptr when there is none.
    static BallInPlay FindBall();
    // The world centre of cell `cell`'s trigger volume; throws engine::Error when the board
    // has no such cell.
    static engine::Vec3 CellTarget(int cell, engine::Collider** volume = nullptr);

    // Call once a frame: a ball is ready when it and its shooter have stood still for
    // kSettleFrames frames and the match is not decided.
    bool ReadyToShoot() override;
    std::string WhyNeverReady() override;
    ShotDrag Aim(int cell) override;

    // As Aim, with the predicted flight; throws engine::Error naming what failed.
    AimedShot Plan(int cell);

private:
    struct Watch {
        engine::Ref<engine::SceneObject> object;
        engine::Vec3 last{0.0f};
        int still = 0;
    };
    static void Track(Watch& watch, engine::SceneObject* object);

    // FindBall's searches (the spawner's children, the characters by name), kept while the world's
    // structure stands still: most frames only ask the kept shooters how they stand.
    struct Searches;
    std::unique_ptr<Searches> searches_;
    Watch ball_;
    Watch shooter_;
    int decidedFor_ = 0;  // frames in a row the match has been seen decided
};
