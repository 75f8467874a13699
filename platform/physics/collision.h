// What a solid contact tells each of the two objects about the other.
#pragma once

#include <string_view>
#include <utility>
#include <vector>

#include "platform/core/math.h"

namespace engine {

class Collider;
class Rigidbody;
class SceneObject;
class Transform;

struct ContactPoint {
    Vec3 point{0.0f};
    Vec3 normal{0.0f, 1.0f, 0.0f};  // from the other collider towards this one
};

// Handed to OnCollisionEnter/Exit; valid during the call only.
class Collision {
public:
    Collision(Collider& other, Vec3 relativeVelocity, std::vector<ContactPoint> contacts)
        : other_(&other), relativeVelocity_(relativeVelocity), contacts_(std::move(contacts)) {}

    // The other collider, its object, transform and body (nullptr when it is static).
    Collider& collider() const { return *other_; }
    SceneObject& object() const;
    Transform& transform() const;
    Rigidbody* rigidbody() const;
    // The other collider's tag.
    bool CompareTag(std::string_view tag) const;

    // The other body's velocity minus this one's as the contact began.
    Vec3 relativeVelocity() const { return relativeVelocity_; }
    // Empty on exit.
    const std::vector<ContactPoint>& contacts() const { return contacts_; }

private:
    Collider* other_;
    Vec3 relativeVelocity_;
    std::vector<ContactPoint> contacts_;
};

}  // namespace engine
