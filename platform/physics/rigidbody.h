// A rigid body: the physics world moves its object under gravity, forces and contacts. The
// colliders on its object and on descendants without a body of their own belong to it.
#pragma once

#include "platform/core/component.h"
#include "platform/core/math.h"

namespace engine {

class PhysicsWorld;
void RegisterPhysicsTypes();

// How AddForce turns its vector into a change of velocity at the next fixed step:
// Force (newtons) over one step, Δv = F/m·dt; Acceleration over one step, Δv = a·dt;
// Impulse (newton-seconds), Δv = J/m; VelocityChange, Δv as given.
enum class ForceMode { Force, Acceleration, Impulse, VelocityChange };

class Rigidbody final : public Component {
public:
    float mass() const { return mass_; }
    // A mass that is not a positive finite number is refused with a warning.
    void SetMass(float mass);

    // A kinematic body follows its transform and is never pushed; switching either way leaves the
    // body at rest and drops forces not yet applied. It may be switched at any time.
    bool isKinematic() const { return isKinematic_; }
    void SetIsKinematic(bool kinematic);

    bool useGravity() const { return useGravity_; }
    void SetUseGravity(bool useGravity);

    // As of the last fixed step, or as last set. Always zero for a kinematic body.
    Vec3 velocity() const { return velocity_; }
    void SetVelocity(Vec3 velocity);
    Vec3 angularVelocity() const { return angularVelocity_; }  // radians per second
    void SetAngularVelocity(Vec3 angularVelocity);

    // Takes effect at the next fixed step, once; forces added before it add up. Ignored on a
    // kinematic body. A vector with a NaN or infinite component is refused with a warning.
    void AddForce(Vec3 force, ForceMode mode = ForceMode::Force);

private:
    friend class PhysicsWorld;
    friend void RegisterPhysicsTypes();

    bool Refuse(const char* what, Vec3 value) const;

    float mass_ = 1.0f;
    bool isKinematic_ = false;
    bool useGravity_ = true;
    Vec3 velocity_{0.0f};
    Vec3 angularVelocity_{0.0f};

    // What the world applies at the next step.
    bool velocitySet_ = false;
    Vec3 force_{0.0f};
    Vec3 acceleration_{0.0f};
    Vec3 impulse_{0.0f};
    Vec3 velocityChange_{0.0f};

    int slot_ = -1;  // the world's entry, -1 while unknown to it
};

}  // namespace engine
