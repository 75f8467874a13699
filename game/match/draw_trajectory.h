// The dotted arc drawn from the ball while the player drags: a closed-form prediction of the launch
// that the drag would give, cut short where it meets a collider. One class per match variant; each
// level holds the one its shooter calls.
#pragma once

#include <vector>

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/ref.h"
#include "platform/physics/gravity.h"

namespace engine {
class LineRenderer;
class Rigidbody;
}  // namespace engine

// What the three previews share: their fields, the point count and the arc itself. The variants
// differ only in the gravity they assume and in how the arc gains depth.
class TrajectoryPreview : public engine::Behaviour {
public:
    engine::Ref<engine::LineRenderer> _lineRenderer;
    // Equal time steps of the predicted flight, 3 to 30.
    int _lineSegmentCount = 20;
    // The share of the flight that is drawn, in per cent, 10 to 100.
    int _showPrecentage = 50;
    // Worked out before the first frame; a value stored in a file is overwritten.
    int _linePointCount = 0;
    // The current arc; refilled by every call.
    std::vector<engine::Vec3> _linePoints;

    void Start() override;

    // `forceVector` is the force the shooter would apply (only x and y are read), `rigidbody` gives
    // the mass, `startingPoint` is the ball's world position.
    void UpdateTrajectory(engine::Vec3 forceVector, engine::Rigidbody& rigidbody,
                          engine::Vec3 startingPoint);
    void HideLine();

protected:
    TrajectoryPreview() = default;

    // The downward acceleration the arc assumes (a negative number).
    virtual float Gravity() const = 0;
    // How far the arc has gone into the field after time t, given the vertical launch speed.
    virtual float Depth(float verticalSpeed, float t) const = 0;
};

// Football: the physics world's gravity, and the shot's depth force equal to its vertical force.
class DrawTrajectoryG2 : public TrajectoryPreview {
public:
    // The preview created last; empty once it is destroyed.
    static inline engine::Ref<DrawTrajectoryG2> Ins;

    void Awake() override;

protected:
    float Gravity() const override;
    float Depth(float verticalSpeed, float t) const override { return verticalSpeed * t; }
};

// Soccer: constant gravity, depth speed `v` times the vertical speed (the shooter writes `v`).
class DrawTrajectory : public TrajectoryPreview {
public:
    static inline float v = 0.0f;
    // The preview created last; empty once it is destroyed.
    static inline engine::Ref<DrawTrajectory> Ins;

    void Awake() override;

protected:
    float Gravity() const override { return engine::physics::kDefaultGravityY; }
    float Depth(float verticalSpeed, float t) const override { return v * verticalSpeed * t; }
};

// Throw: as the soccer preview, with its own depth factor.
class DrawTrajectoryG3 : public TrajectoryPreview {
public:
    static inline float v = 0.0f;
    // The preview created last; empty once it is destroyed.
    static inline engine::Ref<DrawTrajectoryG3> Ins;

    void Awake() override;

protected:
    float Gravity() const override { return engine::physics::kDefaultGravityY; }
    float Depth(float verticalSpeed, float t) const override { return v * verticalSpeed * t; }
};

namespace match {
void RegisterTrajectoryTypes();
}
