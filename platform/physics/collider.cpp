#include "platform/physics/collider.h"

#include <algorithm>
#include <cmath>

#include "platform/core/scene_object.h"
#include "platform/physics/rigidbody.h"

namespace engine {
namespace {

// The simulation cannot hold a shape of no size; a zero size is taken as this.
constexpr float kSmallest = 1e-4f;

float Size(float value) {
    return std::max(std::abs(value), kSmallest);
}

}  // namespace

Rigidbody* Collider::attachedRigidbody() const {
    return GetComponentInParent<Rigidbody>();
}

physics::ShapeDesc BoxCollider::WorldShape(Vec3 lossyScale) const {
    physics::ShapeDesc shape;
    shape.type = physics::ShapeType::Box;
    shape.halfExtents = {0.5f * Size(size_.x * lossyScale.x), 0.5f * Size(size_.y * lossyScale.y),
                         0.5f * Size(size_.z * lossyScale.z)};
    return shape;
}

physics::ShapeDesc SphereCollider::WorldShape(Vec3 lossyScale) const {
    // A sphere stays round: the largest scale axis decides, as with any scaled ball.
    const Vec3 s = glm::abs(lossyScale);
    physics::ShapeDesc shape;
    shape.type = physics::ShapeType::Sphere;
    shape.radius = Size(radius_ * std::max({s.x, s.y, s.z}));
    return shape;
}

physics::ShapeDesc CapsuleCollider::WorldShape(Vec3 lossyScale) const {
    const Vec3 s = glm::abs(lossyScale);
    const int axis = static_cast<int>(direction_);
    float across = 0.0f;
    for (int i = 0; i < 3; ++i) {
        if (i != axis) {
            across = std::max(across, s[i]);
        }
    }
    physics::ShapeDesc shape;
    shape.type = physics::ShapeType::Capsule;
    shape.axis = axis;
    shape.radius = Size(radius_ * across);
    // Never shorter than its two end caps.
    shape.height = std::max(Size(height_ * s[axis]), 2.0f * shape.radius);
    return shape;
}

}  // namespace engine
