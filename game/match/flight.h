// The flight of a launched ball as the physics world steps it, and the drag that sends it through
// a given point: the closed-form inverse of the launch for a first guess, then Newton steps on the
// stepped flight.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/base/error.h"
#include "platform/core/math.h"
#include "platform/physics/gravity.h"

#include "game/match/launch.h"

struct LaunchSetup {
    ShotVariant variant = ShotVariant::Football;
    float multiplier = 3.0f;
    float mass = 1.0f;
    engine::Vec3 start{0.0f};  // the ball's centre when the force is applied
    engine::Vec3 gravity = engine::physics::DefaultGravity();
    float fixedStep = 0.02f;
};

// The ball's velocity once the launch step's force has acted (gravity of that step not included),
// or none where the drag launches nothing.
std::optional<engine::Vec3> LaunchVelocity(const LaunchSetup& setup, engine::Vec2 drag);

// The ball's centre at each fixed step from the launch, as the physics world moves it: the force
// over the first step, then gravity alone (v += g·dt, then x += v·dt). `points[0]` is the start.
void StepFlight(const LaunchSetup& setup, engine::Vec3 velocity, int steps,
                std::vector<engine::Vec3>& points);

// Where the stepped flight first reaches the depth `z` (the path between steps is straight), or
// none when it never does within `maxSteps`.
std::optional<engine::Vec3> CrossingAtDepth(const LaunchSetup& setup, engine::Vec3 velocity,
                                            float z, int maxSteps = 500);

struct AimResult {
    engine::Vec2 drag{0.0f};
    engine::Vec3 crossing{0.0f};  // where the stepped flight reaches the target's depth
    float error = 0.0f;           // distance from the target there
};

// The drag whose stepped flight passes through `target`, within `tolerance` metres at its depth.
// Drags are kept within `maxDrag` pixels on each axis. Throws engine::Error naming what
// failed when no such drag exists.
AimResult SolveDrag(const LaunchSetup& setup, engine::Vec3 target, float tolerance = 0.002f,
                    engine::Vec2 maxDrag = {1080.0f, 1920.0f});
