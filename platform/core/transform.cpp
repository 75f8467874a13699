/*
 * Stores local position, rotation and scale as the values that count, and derives world values
 * from the parent chain when they are read. Setters write the local values and call Touch, which
 * marks the subtree stale; the next world read runs Refresh, which asks the parent first and so
 * works up the chain. World-space setters convert into the parent's frame before storing. Changes
 * to the hierarchy keep parent links, child lists and the scene's root list in step, and report to
 * the world, which settles activation.
 */
#include "platform/core/transform.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/core/log.h"
#include "platform/core/scene.h"
#include "platform/core/scene_object.h"
#include "platform/core/world.h"

namespace engine {
namespace {
// Shared by all transforms, so a number is not handed out twice; the first one given is 1, and 0
// stays the mark of a transform not yet touched.
std::uint64_t gLastVersion = 0;

// An axis divided by zero gives 0 instead of infinity, so a parent flattened on one axis leaves a
// finite local scale: (2, 3, 4) by (2, 0, 4) is (1, 0, 1).
Vec3 SafeDivide(Vec3 a, Vec3 b) {
    auto divide = [](float x, float y) { return y == 0 ? 0.0f : x / y; };
    return {divide(a.x, b.x), divide(a.y, b.y), divide(a.z, b.z)};
}

// Whether an entry of the first product, translate * rotate, is negative (a negative zero
// included). Its terms are the rotation's entry, zeros with the signs of the rest of the rotation's
// column, and the translation's entry (the position + 0) times the rotation's zero fourth row.
bool TurnedNegative(const Mat3& turn, int column, int row, bool positionNegative) {
    const float value = turn[column][row];
    return value != 0.0f ? std::signbit(value)
                         : std::signbit(turn[column][0]) && std::signbit(turn[column][1]) &&
                               std::signbit(turn[column][2]) && positionNegative;
}

// translate * rotate * scale, with the bits the two general products give, written down directly.
// Each entry of the products is one value plus terms that are zeros: they leave a value that is not
// zero as it is and decide only whether a zero comes out negative, which it does when the value and
// every one of those zeros are negative (the sum rule of IEEE arithmetic). Infinities and NaN,
// whose products with zero are NaN, still go through the products.
Mat4 LocalMatrix(Vec3 position, Quat rotation, Vec3 scale) {
    const Mat3 turn = glm::mat3_cast(rotation);
    Mat4 local(1.0f);
    bool zeros = false;
    float sum = 0.0f;  // not finite when any input is not (or when the inputs are huge)
    for (int column = 0; column < 3; ++column) {
        for (int row = 0; row < 3; ++row) {
            const float value = turn[column][row] * scale[column];
            local[column][row] = value;
            zeros = zeros || value == 0.0f;
            sum += turn[column][row];
        }
        local[3][column] = position[column] + 0.0f;  // a negative zero comes out positive
        local[column][3] = 0.0f * scale[column];
        sum += position[column] + scale[column];
    }
    if (!std::isfinite(sum)) {
        return glm::translate(Mat4(1.0f), position) * glm::mat4_cast(rotation) *
               glm::scale(Mat4(1.0f), scale);
    }
    // With no zero in the upper 3x3 part there is no sign left to settle.
    if (!zeros) {
        return local;
    }
    for (int column = 0; column < 3; ++column) {
        for (int row = 0; row < 3; ++row) {
            if (local[column][row] != 0.0f) {
                continue;
            }
            // The scale's zeros carry its sign into every term of the second product's column.
            const bool scaleNegative = std::signbit(scale[column]);
            const bool positionNegative = position[row] < 0.0f;
            // Starts with the fourth term, the position times the scale's zero; the loop then
            // checks the other three and stops at the first positive one. With no rotation,
            // position zero and scale -1 on x, all four terms for column 0, row 1 are negative, so
            // that entry is -0.
            bool negative = positionNegative != scaleNegative;
            for (int k = 0; k < 3 && negative; ++k) {
                negative = TurnedNegative(turn, k, row, positionNegative) != scaleNegative;
            }
            local[column][row] = negative ? -0.0f : 0.0f;
        }
    }
    return local;
}
}  // namespace

detail::Handle Transform::handle() const {
    return object_->handle();
}

// Does not stop at children that are already stale: their version must still change, or a reader
// that compares versions would miss this move.
void Transform::Touch() {
    stale_ = true;
    version_ = ++gLastVersion;
    for (Transform* child : children_) {
        child->Touch();
    }
}

Mat4 Transform::localMatrix() const {
    return LocalMatrix(localPosition_, localRotation_, localScale_);
}

// Reads the parent through its accessors, which refresh a stale parent first, so one read at the
// bottom brings the whole chain up to date.
void Transform::Refresh() const {
    const Mat4 local = localMatrix();
    if (parent_) {
        localToWorld_ = parent_->localToWorld() * local;
        worldRotation_ = parent_->rotation() * localRotation_;
        worldScale_ = parent_->lossyScale() * localScale_;
    } else {
        localToWorld_ = local;
        worldRotation_ = localRotation_;
        worldScale_ = localScale_;
    }
    stale_ = false;
}

// The reference is to the cache, which a later Refresh overwrites; copy the matrix to keep the
// placement of this moment.
const Mat4& Transform::localToWorld() const {
    if (stale_) {
        Refresh();
    }
    return localToWorld_;
}

// Inverted anew on each call, so keep the result when converting many points.
Mat4 Transform::worldToLocal() const {
    return glm::inverse(localToWorld());
}

Vec3 Transform::position() const {
    // Column 3 of the matrix is its translation.
    return Vec3(localToWorld()[3]);
}

Quat Transform::rotation() const {
    if (stale_) {
        Refresh();
    }
    return worldRotation_;
}

Vec3 Transform::lossyScale() const {
    if (stale_) {
        Refresh();
    }
    return worldScale_;
}

void Transform::SetLocalPosition(Vec3 position) {
    localPosition_ = position;
    Touch();
}

void Transform::SetLocalRotation(Quat rotation) {
    // Rotate multiplies onto the stored value, so without this the length would drift away from 1
    // over many turns.
    localRotation_ = glm::normalize(rotation);
    Touch();
}

void Transform::SetLocalScale(Vec3 scale) {
    localScale_ = scale;
    Touch();
}

Vec3 Transform::localEulerAngles() const {
    return EulerAngles(localRotation_);
}
void Transform::SetLocalEulerAngles(Vec3 degrees) {
    SetLocalRotation(Euler(degrees));
}
Vec3 Transform::eulerAngles() const {
    return EulerAngles(rotation());
}
void Transform::SetEulerAngles(Vec3 degrees) {
    SetRotation(Euler(degrees));
}

void Transform::SetPosition(Vec3 position) {
    // The fourth component 1 makes the parent's translation count; a 0 would treat the position as
    // a mere direction.
    localPosition_ = parent_ ? Vec3(parent_->worldToLocal() * Vec4(position, 1)) : position;
    Touch();
}

void Transform::SetRotation(Quat rotation) {
    // World rotation is parent times local, so local is the parent's inverse times world, in that
    // order.
    localRotation_ =
        glm::normalize(parent_ ? glm::inverse(parent_->rotation()) * rotation : rotation);
    Touch();
}

void Transform::SetPositionAndRotation(Vec3 position, Quat rotation) {
    SetPosition(position);
    SetRotation(rotation);
}

Vec3 Transform::TransformPoint(Vec3 point) const {
    return Vec3(localToWorld() * Vec4(point, 1));
}
Vec3 Transform::InverseTransformPoint(Vec3 point) const {
    return Vec3(worldToLocal() * Vec4(point, 1));
}
Vec3 Transform::InverseTransformDirection(Vec3 direction) const {
    return glm::inverse(rotation()) * direction;
}
Vec3 Transform::TransformVector(Vec3 vector) const {
    // The 0 leaves translation out but keeps scale, unlike TransformDirection, which only rotates.
    return Vec3(localToWorld() * Vec4(vector, 0));
}

void Transform::Translate(Vec3 offset, Space space) {
    // A Self offset is turned but not scaled: (0, 0, 1) moves one world unit even when the
    // object's scale is 5.
    SetPosition(position() + (space == Space::Self ? rotation() * offset : offset));
}

void Transform::Rotate(Vec3 eulerDegrees, Space space) {
    if (space == Space::Self) {
        // Multiplying on the right turns about the object's own axes; the World case multiplies on
        // the left and turns about the world's.
        SetLocalRotation(localRotation_ * Euler(eulerDegrees));
    } else {
        SetRotation(Euler(eulerDegrees) * rotation());
    }
}

void Transform::RotateAround(Vec3 point, Vec3 axis, float degrees) {
    const Quat turn = glm::angleAxis(degrees * kDeg2Rad, glm::normalize(axis));
    // Turns the offset from the point, then adds the point back. Around the origin, 90 degrees
    // about y takes (1, 0, 0) to (0, 0, -1).
    const Vec3 moved = point + turn * (position() - point);
    const Quat turned = turn * rotation();
    SetPosition(moved);
    SetRotation(turned);
}

void Transform::LookAt(Vec3 target, Vec3 worldUp) {
    const Vec3 direction = target - position();
    // A target this close gives no usable direction, so the rotation stays as it is.
    if (glm::length(direction) < 1e-6f) {
        return;
    }
    SetRotation(LookRotation(direction, worldUp));
}

// Hierarchy ----------------------------------------------------------------------------------

Transform& Transform::root() {
    Transform* t = this;
    while (t->parent_) {
        t = t->parent_;
    }
    return *t;
}

Transform* Transform::GetChild(std::size_t index) const {
    return index < children_.size() ? children_[index] : nullptr;
}

bool Transform::IsChildOf(const Transform& ancestor) const {
    for (const Transform* t = this; t; t = t->parent_) {
        if (t == &ancestor) {
            return true;
        }
    }
    return false;
}

// Empty steps are skipped, so "A//B" equals "A/B", and a path with no real step gives nullptr. The
// first child with a matching name is taken for good: if two are called A, only the first one's
// children are searched for B.
Transform* Transform::Find(std::string_view path) const {
    const Transform* current = this;
    while (!path.empty()) {
        const std::size_t slash = path.find('/');
        const std::string_view step = path.substr(0, slash);
        path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
        if (step.empty()) {
            continue;
        }
        const Transform* next = nullptr;
        for (const Transform* child : current->children_) {
            if (child->object_->name() == step) {
                next = child;
                break;
            }
        }
        if (!next) {
            return nullptr;
        }
        current = next;
    }
    return current == this ? nullptr : const_cast<Transform*>(current);
}

// A linear search; an object with neither parent nor scene reports 0.
std::size_t Transform::siblingIndex() const {
    if (parent_) {
        const auto& siblings = parent_->children_;
        return static_cast<std::size_t>(std::find(siblings.begin(), siblings.end(), this) -
                                        siblings.begin());
    }
    if (Scene* scene = object_->scene()) {
        const auto& roots = scene->roots_;
        auto it = std::find(roots.begin(), roots.end(), object_);
        return it == roots.end() ? 0 : static_cast<std::size_t>(it - roots.begin());
    }
    return 0;
}

namespace {
template <class T>
void MoveTo(std::vector<T>& list, T item, std::size_t index) {
    // The index counts after the removal: moving A to 1 in [A, B, C] gives [B, A, C]. An index
    // past the end means last.
    auto it = std::find(list.begin(), list.end(), item);
    if (it == list.end()) {
        return;
    }
    list.erase(it);
    list.insert(list.begin() + static_cast<std::ptrdiff_t>(std::min(index, list.size())), item);
}
}  // namespace

void Transform::SetSiblingIndex(std::size_t index) {
    // The order of siblings does not affect placement, so there is no Touch here, only the
    // structure count.
    object_->world().StructureChanged();
    if (parent_) {
        MoveTo(parent_->children_, this, index);
    } else if (Scene* scene = object_->scene()) {
        MoveTo(scene->roots_, object_, index);
    }
}

void Transform::SetAsLastSibling() {
    // The largest index, which MoveTo cuts down to the end of the list.
    SetSiblingIndex(static_cast<std::size_t>(-1));
}

void Transform::SetParent(Transform* parent, bool keepWorld) {
    if (parent == parent_) {
        return;
    }
    // IsChildOf is true for the transform itself, so this also refuses an object as its own
    // parent.
    if (parent && parent->IsChildOf(*this)) {
        Log::Error("SetParent: '" + parent->object_->name() + "' is '" + object_->name() +
                   "' or one of its children; the hierarchy is unchanged");
        return;
    }
    // Read before any link changes; afterwards these would be worked out from the new parent, and
    // the old placement and active state would be lost.
    const Vec3 worldPosition = position();
    const Quat worldRotation = rotation();
    const Vec3 worldScale = lossyScale();
    const bool wasActive = object_->activeInHierarchy();
    object_->world().StructureChanged();

    if (parent_) {
        auto& siblings = parent_->children_;
        siblings.erase(std::find(siblings.begin(), siblings.end(), this));
    } else if (Scene* scene = object_->scene()) {
        auto& roots = scene->roots_;
        auto it = std::find(roots.begin(), roots.end(), object_);
        if (it != roots.end()) {
            roots.erase(it);
        }
    }
    parent_ = parent;
    if (parent) {
        parent->children_.push_back(this);
        // A tree that is not attached yet gets its scene in World::LinkRoot.
        if (object_->attached_ && parent->object_->scene() != object_->scene()) {
            object_->world().SetSceneOfTree(*object_, parent->object_->scene());
        }
    } else if (Scene* scene = object_->scene()) {
        scene->roots_.push_back(object_);
    }

    if (keepWorld) {
        if (parent) {
            localPosition_ = Vec3(parent->worldToLocal() * Vec4(worldPosition, 1));
            localRotation_ = glm::normalize(glm::inverse(parent->rotation()) * worldRotation);
            // World scale is a product per axis, so it is undone per axis: world 3 under a parent
            // of 2 is stored as 1.5.
            localScale_ = SafeDivide(worldScale, parent->lossyScale());
        } else {
            localPosition_ = worldPosition;
            localRotation_ = worldRotation;
            localScale_ = worldScale;
        }
    }
    // Comes before ParentChanged, whose hooks may read world values and must not get the cached
    // ones from the old parent.
    Touch();
    object_->world().ParentChanged(*object_, wasActive);
}

}  // namespace engine
