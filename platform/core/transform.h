// The position, rotation and scale of a scene object, and its place in the hierarchy.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/core/math.h"
#include "platform/core/ref.h"

namespace engine {

class SceneObject;

// Every scene object has exactly one, built in; it is not in the object's component list.
// World values are computed from the parent chain and cached until something above moves.
class Transform {
public:
    explicit Transform(SceneObject& owner) : object_(&owner) {}
    Transform(const Transform&) = delete;
    Transform& operator=(const Transform&) = delete;

    SceneObject& object() const { return *object_; }
    detail::Handle handle() const;  // the object's: a Ref<Transform> dies with its object

    // Hierarchy. A child goes to its parent's scene. Setting an ancestor's child as parent (a loop)
    // logs an error and changes nothing.
    Transform* parent() const { return parent_; }
    void SetParent(Transform* parent, bool keepWorld = true);
    Transform& root();
    std::size_t childCount() const { return children_.size(); }
    Transform* GetChild(std::size_t index) const;
    const std::vector<Transform*>& children() const { return children_; }
    // Index among the parent's children, or among the scene's root objects.
    std::size_t siblingIndex() const;
    void SetSiblingIndex(std::size_t index);
    void SetAsFirstSibling() { SetSiblingIndex(0); }
    void SetAsLastSibling();
    bool IsChildOf(const Transform& ancestor) const;  // true for itself, as engines have it
    // "A/B/C" below this transform, inactive objects included; nullptr when any step is missing.
    Transform* Find(std::string_view path) const;

    // Local values, relative to the parent.
    Vec3 localPosition() const { return localPosition_; }
    void SetLocalPosition(Vec3 position);
    Quat localRotation() const { return localRotation_; }
    void SetLocalRotation(Quat rotation);
    Vec3 localScale() const { return localScale_; }
    void SetLocalScale(Vec3 scale);
    Vec3 localEulerAngles() const;
    void SetLocalEulerAngles(Vec3 degrees);

    // World values.
    Vec3 position() const;
    void SetPosition(Vec3 position);
    Quat rotation() const;
    void SetRotation(Quat rotation);
    Vec3 eulerAngles() const;
    void SetEulerAngles(Vec3 degrees);
    // Scale in the world, ignoring any skew from rotated non-uniform parents.
    Vec3 lossyScale() const;
    void SetPositionAndRotation(Vec3 position, Quat rotation);

    Vec3 forward() const { return rotation() * Vec3(0, 0, 1); }
    Vec3 up() const { return rotation() * Vec3(0, 1, 0); }
    Vec3 right() const { return rotation() * Vec3(1, 0, 0); }

    // Position, rotation and scale as one matrix: translate * rotate * scale, the part of
    // localToWorld that is this transform's own.
    Mat4 localMatrix() const;
    const Mat4& localToWorld() const;
    Mat4 worldToLocal() const;
    Vec3 TransformPoint(Vec3 point) const;
    Vec3 InverseTransformPoint(Vec3 point) const;
    Vec3 TransformDirection(Vec3 direction) const { return rotation() * direction; }
    Vec3 InverseTransformDirection(Vec3 direction) const;
    Vec3 TransformVector(Vec3 vector) const;

    enum class Space { Self, World };
    void Translate(Vec3 offset, Space space = Space::Self);
    void Rotate(Vec3 eulerDegrees, Space space = Space::Self);
    void RotateAround(Vec3 point, Vec3 axis, float degrees);
    void LookAt(Vec3 target, Vec3 worldUp = Vec3(0, 1, 0));
    void LookAt(const Transform& target, Vec3 worldUp = Vec3(0, 1, 0)) {
        LookAt(target.position(), worldUp);
    }

    // Changes whenever this transform's world placement may have changed (its own values or an
    // ancestor's, or its parent). Physics and render compare it to notice moves cheaply.
    std::uint64_t version() const { return version_; }

private:
    friend class World;
    friend class SceneObject;

    void Touch();  // marks this subtree's world values stale
    void Refresh() const;

    SceneObject* object_;
    Transform* parent_ = nullptr;
    std::vector<Transform*> children_;
    Vec3 localPosition_{0, 0, 0};
    Quat localRotation_{1, 0, 0, 0};
    Vec3 localScale_{1, 1, 1};
    mutable Mat4 localToWorld_{1.0f};
    mutable Quat worldRotation_{1, 0, 0, 0};
    mutable Vec3 worldScale_{1, 1, 1};
    mutable bool stale_ = true;
    std::uint64_t version_ = 0;
};

}  // namespace engine
