/*
 * Holds what a body has been asked to do between fixed steps. The setters check their input and
 * store it in fields that PhysicsWorld, a friend class, can reach; nothing here moves the object.
 * A velocity replaces the last one and raises velocitySet_, while AddForce sums into one
 * accumulator per mode.
 */
#include "platform/physics/rigidbody.h"

#include <cmath>
#include <string>

#include "platform/core/log.h"

namespace engine {
namespace {

std::string Describe(Vec3 v) {
    return "(" + std::to_string(v.x) + ", " + std::to_string(v.y) + ", " + std::to_string(v.z) +
           ")";
}

}  // namespace

// Returns true, after logging, when the caller must drop the value.
bool Rigidbody::Refuse(const char* what, Vec3 value) const {
    if (IsFinite(value)) {
        return false;
    }
    Log::Warning("Rigidbody on '" + object().name() + "': " + what + " refused, " +
                 Describe(value) + " is not finite");
    return true;
}

void Rigidbody::SetMass(float mass) {
    // NaN <= 0 is false and infinity is positive, so the second test alone would let both through.
    if (!std::isfinite(mass) || mass <= 0.0f) {
        Log::Warning("Rigidbody on '" + object().name() + "': mass " + std::to_string(mass) +
                     " refused, it must be a positive number");
        return;
    }
    mass_ = mass;
}

void Rigidbody::SetIsKinematic(bool kinematic) {
    // Without this return, setting the same state again would wipe the velocity and the gathered
    // forces.
    if (kinematic == isKinematic_) {
        return;
    }
    isKinematic_ = kinematic;
    velocity_ = angularVelocity_ = Vec3(0.0f);
    // At rest even if the world never saw it kinematic (switched back within one frame).
    velocitySet_ = !kinematic;
    force_ = acceleration_ = impulse_ = velocityChange_ = Vec3(0.0f);
}

void Rigidbody::SetUseGravity(bool useGravity) {
    useGravity_ = useGravity;
}

void Rigidbody::SetVelocity(Vec3 velocity) {
    if (isKinematic_ || Refuse("velocity", velocity)) {
        return;
    }
    velocity_ = velocity;
    velocitySet_ = true;
}

void Rigidbody::SetAngularVelocity(Vec3 angularVelocity) {
    if (isKinematic_ || Refuse("angular velocity", angularVelocity)) {
        return;
    }
    angularVelocity_ = angularVelocity;
    velocitySet_ = true;
}

void Rigidbody::AddForce(Vec3 force, ForceMode mode) {
    if (Refuse("AddForce", force) || isKinematic_) {
        return;
    }
    // The sums stay apart because mass and dt scale them differently: at 2 kg and dt 0.02, a 10
    // gives Δv 0.1, 0.2, 5 and 10 in case order.
    switch (mode) {
        case ForceMode::Force:
            force_ += force;
            break;
        case ForceMode::Acceleration:
            acceleration_ += force;
            break;
        case ForceMode::Impulse:
            impulse_ += force;
            break;
        case ForceMode::VelocityChange:
            velocityChange_ += force;
            break;
    }
}

}  // namespace engine
