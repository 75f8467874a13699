/*
 * Moves bodies by integrating gravity, velocity and spin in Step, one body at a time and without
 * regard to colliders. Bodies and colliders live in slot tables whose handles the caller keeps;
 * what the setters store in a body is what the next Step starts from and GetBody returns. The
 * contact list is never filled, and both casts come back empty.
 */
#include "platform/physics/null/null_backend.h"

#include <cmath>

#include <glm/gtc/quaternion.hpp>

#include "platform/physics/gravity.h"
#include "platform/physics/slot_table.h"

namespace engine::physics {
namespace {

// Share of the spin lost per second: raising 0.95 to the power dt leaves 95% after one second,
// however that second is cut into steps.
constexpr float kAngularDamping = 0.05f;

class NullBackend final : public Backend {
public:
    void SetGravity(Vec3 gravity) override { gravity_ = gravity; }

    BodyHandle CreateBody(const BodyDesc& desc) override {
        Body body;
        body.kinematic = desc.kinematic;
        body.useGravity = desc.useGravity;
        body.state.pose = desc.pose;
        return bodies_.Add(body);
    }

    void DestroyBody(BodyHandle body) override { bodies_.Remove(body); }

    // Mass plays no part in Step: PhysicsWorld has already divided forces and impulses by it when
    // it sets a velocity.
    void SetBodyMass(BodyHandle body, float) override { bodies_.CheckLive(body); }

    void SetBodyKinematic(BodyHandle handle, bool kinematic) override {
        Body& body = bodies_[handle];
        // Only a real change of kind clears the motion; repeating the current value leaves a
        // flying body's velocity alone.
        if (body.kinematic != kinematic) {
            body.kinematic = kinematic;
            body.state.velocity = Vec3(0.0f);
            body.state.angularVelocity = Vec3(0.0f);
        }
    }

    void SetBodyUseGravity(BodyHandle body, bool useGravity) override {
        bodies_[body].useGravity = useGravity;
    }

    void SetBodyPose(BodyHandle body, const Pose& pose) override {
        bodies_[body].state.pose = pose;
    }

    void SetBodyVelocity(BodyHandle handle, Vec3 velocity, Vec3 angularVelocity) override {
        Body& body = bodies_[handle];
        if (!body.kinematic) {
            body.state.velocity = velocity;
            body.state.angularVelocity = angularVelocity;
        }
    }

    BodyState GetBody(BodyHandle body) const override { return bodies_[body].state; }

    // The stored value means nothing; the entry exists so that the collider has a handle.
    ColliderHandle CreateCollider(const ColliderDesc&) override { return colliders_.Add(true); }

    void DestroyCollider(ColliderHandle collider) override { colliders_.Remove(collider); }

    void SetColliderPose(ColliderHandle collider, const Pose&) override {
        colliders_.CheckLive(collider);
    }

    void Step(float dt) override {
        bodies_.ForEach([&](BodyHandle, Body& body) {
            if (body.kinematic) {
                return;
            }
            BodyState& s = body.state;
            if (body.useGravity) {
                // Velocity is updated before position, so the new speed already counts in this
                // step: from rest under -11.8 with dt 0.02, velocity becomes -0.236 and the body
                // drops 0.00472.
                s.velocity += gravity_ * dt;
            }
            s.pose.position += s.velocity * dt;
            // The same light spin damping as the Bullet backend.
            s.angularVelocity *= std::pow(1.0f - kAngularDamping, dt);
            const float angle = glm::length(s.angularVelocity) * dt;
            // Without spin there is no axis, and normalizing a zero vector would put NaN into the
            // rotation.
            if (angle > 0.0f) {
                s.pose.rotation = glm::normalize(
                    glm::angleAxis(angle, glm::normalize(s.angularVelocity)) * s.pose.rotation);
            }
        });
    }

    const std::vector<Contact>& Contacts() const override { return contacts_; }

    std::optional<RayHit> Raycast(Vec3, Vec3, float, bool) const override { return std::nullopt; }
    std::optional<RayHit> SphereCast(Vec3, float, Vec3, float, bool) const override {
        return std::nullopt;
    }
    void BeginQueryRegion(Vec3, Vec3) override {}
    void EndQueryRegion() override {}

private:
    struct Body {
        bool kinematic = false;
        bool useGravity = true;
        BodyState state;
    };

    Vec3 gravity_ = DefaultGravity();
    SlotTable<Body> bodies_{"body"};
    SlotTable<bool> colliders_{"collider"};
    std::vector<Contact> contacts_;
};

}  // namespace

std::unique_ptr<Backend> MakeNullBackend() {
    return std::make_unique<NullBackend>();
}

}  // namespace engine::physics
