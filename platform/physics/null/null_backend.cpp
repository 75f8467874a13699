#include "platform/physics/null/null_backend.h"

#include <cmath>

#include <glm/gtc/quaternion.hpp>

namespace engine::physics {
namespace {

constexpr float kAngularDamping = 0.05f;

class NullBackend final : public Backend {
public:
    void SetGravity(Vec3 gravity) override { gravity_ = gravity; }

    BodyHandle CreateBody(const BodyDesc& desc) override {
        Body body;
        body.used = true;
        body.kinematic = desc.kinematic;
        body.useGravity = desc.useGravity;
        body.state.pose = desc.pose;
        return Store(bodies_, freeBodies_, body);
    }

    void DestroyBody(BodyHandle body) override {
        bodies_[body - 1] = Body{};
        freeBodies_.push_back(body);
    }

    void SetBodyMass(BodyHandle, float) override {}

    void SetBodyKinematic(BodyHandle handle, bool kinematic) override {
        Body& body = bodies_[handle - 1];
        if (body.kinematic != kinematic) {
            body.kinematic = kinematic;
            body.state.velocity = Vec3(0.0f);
            body.state.angularVelocity = Vec3(0.0f);
        }
    }

    void SetBodyUseGravity(BodyHandle body, bool useGravity) override {
        bodies_[body - 1].useGravity = useGravity;
    }

    void SetBodyPose(BodyHandle body, const Pose& pose) override {
        bodies_[body - 1].state.pose = pose;
    }

    void SetBodyVelocity(BodyHandle handle, Vec3 velocity, Vec3 angularVelocity) override {
        Body& body = bodies_[handle - 1];
        if (!body.kinematic) {
            body.state.velocity = velocity;
            body.state.angularVelocity = angularVelocity;
        }
    }

    BodyState GetBody(BodyHandle body) const override { return bodies_[body - 1].state; }

    ColliderHandle CreateCollider(const ColliderDesc&) override {
        return Store(colliders_, freeColliders_, true);
    }

    void DestroyCollider(ColliderHandle collider) override {
        colliders_[collider - 1] = false;
        freeColliders_.push_back(collider);
    }

    void SetColliderPose(ColliderHandle, const Pose&) override {}

    void Step(float dt) override {
        for (Body& body : bodies_) {
            if (!body.used || body.kinematic) {
                continue;
            }
            BodyState& s = body.state;
            if (body.useGravity) {
                s.velocity += gravity_ * dt;
            }
            s.pose.position += s.velocity * dt;
            // The same light spin damping as the Bullet backend.
            s.angularVelocity *= std::pow(1.0f - kAngularDamping, dt);
            const float angle = glm::length(s.angularVelocity) * dt;
            if (angle > 0.0f) {
                s.pose.rotation = glm::normalize(
                    glm::angleAxis(angle, glm::normalize(s.angularVelocity)) * s.pose.rotation);
            }
        }
    }

    const std::vector<Contact>& Contacts() const override { return contacts_; }

    std::optional<RayHit> Raycast(Vec3, Vec3, float, bool) const override { return std::nullopt; }

private:
    struct Body {
        bool used = false;
        bool kinematic = false;
        bool useGravity = true;
        BodyState state;
    };

    template <typename T>
    static std::uint32_t Store(std::vector<T>& slots, std::vector<std::uint32_t>& free, T value) {
        if (!free.empty()) {
            const std::uint32_t handle = free.back();
            free.pop_back();
            slots[handle - 1] = value;
            return handle;
        }
        slots.push_back(value);
        return static_cast<std::uint32_t>(slots.size());
    }

    Vec3 gravity_{0.0f, -11.8f, 0.0f};
    std::vector<Body> bodies_;
    std::vector<std::uint32_t> freeBodies_;
    std::vector<bool> colliders_;
    std::vector<std::uint32_t> freeColliders_;
    std::vector<Contact> contacts_;
};

}  // namespace

std::unique_ptr<Backend> MakeNullBackend() {
    return std::make_unique<NullBackend>();
}

}  // namespace engine::physics
