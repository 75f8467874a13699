// Tweens of a transform's position, rotation and scale.
#include <cmath>

#include "platform/core/scene_object.h"
#include "platform/core/transform.h"
#include "platform/tween/detail/tween_start.h"
#include "platform/tween/tween.h"

namespace engine {
namespace {

// Every transform tween dies with the transform's object.
class TransformTween : public detail::PropertyTween {
public:
    explicit TransformTween(Transform& target) : target_(&target) {
        // This link is what lets TargetAlive() notice that the object is gone. The transform is
        // held by a Ref as well, and target() can be null, so Capture and Apply test it before
        // use.
        link.object = Ref<SceneObject>(&target.object());
    }

protected:
    Transform* target() const { return target_.get(); }

private:
    Ref<Transform> target_;
};

enum class Channel { Position, LocalPosition, LocalScale };

// One class serves three properties. channel_ picks the getter in Capture and the setter in Apply,
// and the two must match, or the tween would start from another property's value.
class VectorTween final : public TransformTween {
public:
    VectorTween(Transform& target, Channel channel, Vec3 end)
        : TransformTween(target), channel_(channel), end_(end) {}

private:
    // The start is read when the delay has passed, not when the tween is made, so it begins
    // wherever the transform stands by then.
    void Capture() override {
        if (Transform* t = target()) {
            start_ = channel_ == Channel::Position        ? t->position()
                     : channel_ == Channel::LocalPosition ? t->localPosition()
                                                          : t->localScale();
        }
    }
    void Apply(float progress, int loopOffset) override {
        Transform* t = target();
        if (t == nullptr) {
            return;
        }
        // Not limited to the end value: from 0 to 10, progress 0.5 with loopOffset 2 gives 25, and
        // an ease that overshoots goes past 10 for a while.
        const Vec3 value = start_ + (end_ - start_) * (progress + static_cast<float>(loopOffset));
        switch (channel_) {
            case Channel::Position:
                t->SetPosition(value);
                break;
            case Channel::LocalPosition:
                t->SetLocalPosition(value);
                break;
            case Channel::LocalScale:
                t->SetLocalScale(value);
                break;
        }
    }

    Channel channel_;
    Vec3 start_{0.0f};
    Vec3 end_;
};

// Turns from the start orientation to the end one about the single axis that joins them, by the
// shorter arc. Driving the angle (rather than blending rotations) keeps overshooting eases and
// incremental loops meaningful: progress 1.1 turns 10% past the end.
class OrientationTween final : public TransformTween {
public:
    OrientationTween(Transform& target, bool local, Quat end)
        : TransformTween(target), local_(local), end_(glm::normalize(end)) {}

private:
    void Capture() override {
        Transform* t = target();
        if (t == nullptr) {
            return;
        }
        start_ = local_ ? t->localRotation() : t->rotation();
        // The turn that leads from start_ to end_: step * start_ equals end_, which is why Apply
        // multiplies on the left.
        Quat step = end_ * glm::inverse(start_);
        if (step.w < 0.0f) {
            step = -step;  // the same rotation, the short way round
        }
        // w is the cosine of half the angle: about 0.7071 gives 1.571 radians, a quarter turn.
        // Rounding can push w just above 1, where acos would return NaN.
        angle_ = 2.0f * std::acos(std::min(step.w, 1.0f));
        const Vec3 axis(step.x, step.y, step.z);
        const float length = glm::length(axis);
        // With start and end almost equal the axis has no usable direction and dividing by its
        // length could fail, so a fixed axis stands in, with the angle set to 0.
        axis_ = length > 1e-6f ? axis / length : Vec3(0.0f, 1.0f, 0.0f);
        if (length <= 1e-6f) {
            angle_ = 0.0f;
        }
    }
    void Apply(float progress, int loopOffset) override {
        Transform* t = target();
        if (t == nullptr) {
            return;
        }
        // Halfway through loop 1 of an incremental tween this is 1.5, which turns half an arc
        // beyond end_.
        const float amount = progress + static_cast<float>(loopOffset);
        // Exactly the requested orientation at the end, whatever the rounding of the angle.
        const Quat value = amount == 1.0f ? end_ : glm::angleAxis(angle_ * amount, axis_) * start_;
        if (local_) {
            t->SetLocalRotation(value);
        } else {
            t->SetRotation(value);
        }
    }

    bool local_;
    Quat start_{1.0f, 0.0f, 0.0f, 0.0f};
    Quat end_;
    Vec3 axis_{0.0f, 1.0f, 0.0f};
    float angle_ = 0.0f;
};

// Turns by an amount instead of to an orientation. The degrees are scaled before they become a
// quaternion, so 720 makes two full turns, where OrientationTween would see no difference between
// start and end.
class SpinTween final : public TransformTween {
public:
    SpinTween(Transform& target, Vec3 degrees) : TransformTween(target), degrees_(degrees) {}

private:
    void Capture() override {
        if (Transform* t = target()) {
            start_ = t->localRotation();
        }
    }
    void Apply(float progress, int loopOffset) override {
        if (Transform* t = target()) {
            const float amount = progress + static_cast<float>(loopOffset);
            // On the right: about the object's own axes, after its current rotation.
            t->SetLocalRotation(start_ * Euler(degrees_ * amount));
        }
    }

    Vec3 degrees_;
    Quat start_{1.0f, 0.0f, 0.0f, 0.0f};
};

// Start takes the shared pointer, checks the duration and passes the node to the runner. The
// handle is made from a weak pointer, so it is the runner that must keep the node alive.
template <class Node, class... Args>
TweenHandle StartOn(Transform& target, float duration, Args&&... args) {
    return detail::Start<TweenHandle>(std::make_shared<Node>(target, std::forward<Args>(args)...),
                                      duration);
}

}  // namespace

TweenHandle Tween::Move(Transform& target, Vec3 to, float duration) {
    return StartOn<VectorTween>(target, duration, Channel::Position, to);
}

TweenHandle Tween::MoveLocal(Transform& target, Vec3 to, float duration) {
    return StartOn<VectorTween>(target, duration, Channel::LocalPosition, to);
}

TweenHandle Tween::Rotate(Transform& target, Vec3 eulerDegrees, float duration) {
    // The angles become one orientation, reached by the shorter arc: from no rotation, 270 degrees
    // about one axis shows as 90 the other way. RotateBy keeps the full turn.
    return StartOn<OrientationTween>(target, duration, false, Euler(eulerDegrees));
}

TweenHandle Tween::Rotate(Transform& target, Quat to, float duration) {
    return StartOn<OrientationTween>(target, duration, false, to);
}

TweenHandle Tween::RotateLocal(Transform& target, Vec3 eulerDegrees, float duration) {
    return StartOn<OrientationTween>(target, duration, true, Euler(eulerDegrees));
}

TweenHandle Tween::RotateBy(Transform& target, Vec3 degrees, float duration) {
    return StartOn<SpinTween>(target, duration, degrees);
}

TweenHandle Tween::Scale(Transform& target, Vec3 to, float duration) {
    // `to` is the final local scale, not a factor on the current one.
    return StartOn<VectorTween>(target, duration, Channel::LocalScale, to);
}

TweenHandle Tween::Scale(Transform& target, float to, float duration) {
    return Scale(target, Vec3(to), duration);
}

}  // namespace engine
