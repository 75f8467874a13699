// Colliders: the shapes that touch, trigger and stop rays. Sizes are in the object's local units;
// the transform's scale applies.
#pragma once

#include <cstdint>

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/physics/backend.h"

namespace engine {

class PhysicsWorld;
void RegisterPhysicsTypes();
class Rigidbody;

class Collider : public Component {
public:
    // A disabled collider, or one on an inactive object, takes part in nothing; its contacts end.
    bool enabled() const { return enabled_; }
    void SetEnabled(bool enabled) { enabled_ = enabled; }

    // A trigger reports contacts but blocks nothing.
    bool isTrigger() const { return isTrigger_; }
    void SetIsTrigger(bool trigger) {
        isTrigger_ = trigger;
        ++revision_;
    }

    Vec3 center() const { return center_; }
    void SetCenter(Vec3 center) {
        center_ = center;
        ++revision_;
    }

    // The body this collider belongs to: the nearest Rigidbody on its object or an ancestor, or
    // nullptr for a static collider.
    Rigidbody* attachedRigidbody() const;

    // The shape in world size for a transform of this scale.
    virtual physics::ShapeDesc WorldShape(Vec3 lossyScale) const = 0;

protected:
    Collider() = default;

    bool enabled_ = true;
    bool isTrigger_ = false;
    Vec3 center_{0.0f};
    std::uint32_t revision_ = 0;  // moves on with every change of shape or kind

private:
    friend class PhysicsWorld;
    friend void RegisterPhysicsTypes();
    int slot_ = -1;  // the world's entry, -1 while unknown to it
};

class BoxCollider final : public Collider {
public:
    Vec3 size() const { return size_; }
    void SetSize(Vec3 size) {
        size_ = size;
        ++revision_;
    }

    physics::ShapeDesc WorldShape(Vec3 lossyScale) const override;

private:
    friend void RegisterPhysicsTypes();
    Vec3 size_{1.0f};
};

class SphereCollider final : public Collider {
public:
    float radius() const { return radius_; }
    void SetRadius(float radius) {
        radius_ = radius;
        ++revision_;
    }

    physics::ShapeDesc WorldShape(Vec3 lossyScale) const override;

private:
    friend void RegisterPhysicsTypes();
    float radius_ = 0.5f;
};

// A cylinder with hemispherical ends along one local axis; `height` includes the ends.
class CapsuleCollider final : public Collider {
public:
    enum class Direction { X = 0, Y = 1, Z = 2 };

    float radius() const { return radius_; }
    void SetRadius(float radius) {
        radius_ = radius;
        ++revision_;
    }
    float height() const { return height_; }
    void SetHeight(float height) {
        height_ = height;
        ++revision_;
    }
    Direction direction() const { return direction_; }
    void SetDirection(Direction direction) {
        direction_ = direction;
        ++revision_;
    }

    physics::ShapeDesc WorldShape(Vec3 lossyScale) const override;

private:
    friend void RegisterPhysicsTypes();
    float radius_ = 0.5f;
    float height_ = 2.0f;
    Direction direction_ = Direction::Y;
};

}  // namespace engine
