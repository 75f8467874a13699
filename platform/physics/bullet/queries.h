// Closed-form queries against the collider shapes: swept spheres and rays. A ball's path over one
// step is a straight segment, and these exact tests are what keep a fast ball from skipping a thin
// volume; rays take the same tests with no radius.
#pragma once

#include <optional>

#include "platform/core/math.h"
#include "platform/physics/backend.h"

namespace engine::physics::bullet {

struct SweepTouch {
    float time = 0.0f;  // share of the path, 0 when the sphere already overlaps at the start
    Vec3 point{0.0f, 0.0f, 0.0f};   // on the shape's surface, world space
    Vec3 normal{0.0f, 1.0f, 0.0f};  // from the shape towards the sphere, world space
};

// First touch of a sphere of `radius` whose centre moves from `from` to `to` with `shape` at
// `pose`.
std::optional<SweepTouch> SweepSphere(Vec3 from, Vec3 to, float radius, const ShapeDesc& shape,
                                      const Pose& pose);

struct RayTouch {
    float distance = 0.0f;
    Vec3 normal{0.0f, 0.0f, 0.0f};  // of the surface hit, world space
};

// Where a ray from `origin` along the unit `direction` enters `shape` within `maxDistance`. A ray
// that starts inside (or on) the shape does not hit it.
std::optional<RayTouch> RayShape(Vec3 origin, Vec3 direction, float maxDistance,
                                 const ShapeDesc& shape, const Pose& pose);

}  // namespace engine::physics::bullet
