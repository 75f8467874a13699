/*
 * Scrolls a content rectangle in a view by changing the content's anchored position. MeasureBounds
 * expresses both in the view's space, with the content as if at anchored position zero, and
 * BoundsOffset derives from that the move that brings a position back within bounds. While
 * dragging_ is set, OnDrag places the content and LateUpdate measures velocity_; after release,
 * LateUpdate carries the motion on by inertia or spring. Both move it through MoveContent, which
 * leaves disabled axes alone. LateUpdate also compares positions and rectangles with the last ones
 * recorded and reports changes through onValueChanged.
 */
#include "platform/widgets/scroll_rect.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_inverse.hpp>
#include <glm/mat2x2.hpp>

#include "platform/core/reflection.h"
#include "platform/core/scene_object.h"
#include "platform/core/time.h"
#include "platform/core/transform.h"
#include "platform/widgets/rect_transform.h"

namespace engine {
namespace {

// Slack that keeps rounding errors from counting as out of bounds, or as hidden content to scroll
// through.
constexpr float kBoundsTolerance = 0.001f;
// Closer than this, an elastic return snaps home instead of creeping towards it.
constexpr float kSettleDistance = 0.01f;
// Slower than this (canvas units per second), motion stops.
constexpr float kStopSpeed = 1.0f;

// A critically damped spring from `current` towards `target`; never overshoots.
float SmoothDamp(float current, float target, float& velocity, float smoothTime, float dt) {
    // The floor keeps omega finite when the smooth time is zero.
    smoothTime = std::max(0.0001f, smoothTime);
    float omega = 2.0f / smoothTime;
    float x = omega * dt;
    // A rational approximation of exp(-x). It stays between 0 and 1 for any positive step, so a
    // long frame does not make the spring blow up.
    float decay = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
    float change = current - target;
    float temp = (velocity + omega * change) * dt;
    velocity = (velocity - omega * temp) * decay;
    float output = target + (change + temp) * decay;
    // True when the step passed the target or there was no distance to cover. From 0 towards 10,
    // an output of 10.2 makes both sides true and is cut to 10.
    if ((target - current > 0.0f) == (output > target)) {
        output = target;
        velocity = 0.0f;
    }
    return output;
}

// How far an overshoot shows while dragged past the bounds: less and less the further it goes,
// never more than the view's size.
float RubberBand(float overshoot, float viewSize) {
    if (viewSize <= 0.0f) {
        return 0.0f;
    }
    // With a view of 100, an overshoot of 100 shows as (1 - 1 / 1.55) * 100, about 35.5.
    float shown = (1.0f - 1.0f / (std::abs(overshoot) * 0.55f / viewSize + 1.0f)) * viewSize;
    return overshoot < 0.0f ? -shown : shown;
}

}  // namespace

// May be null when no viewport is set and this object has no RectTransform; callers check for
// that.
RectTransform* ScrollRect::viewRect() const {
    if (RectTransform* v = viewport.get()) {
        return v;
    }
    return GetComponent<RectTransform>();
}

bool ScrollRect::MeasureBounds(Bounds& b) const {
    RectTransform* view = viewRect();
    RectTransform* c = content.get();
    if (view == nullptr || c == nullptr) {
        return false;
    }
    Rect vr = view->rect();
    b.viewMin = vr.min();
    b.viewMax = vr.max();

    // Content is normally a child of the viewport; then nothing needs inverting.
    const Transform* parent = c->transform().parent();
    bool childOfView = parent != nullptr && &parent->object() == &view->object();
    Mat4 localMatrix = widgets::LocalMatrix(c->object());
    // Outside the simple case, the path goes from the content to the canvas and on into the view.
    // The content's own local matrix is divided out again, leaving its parent's space as the
    // start.
    Mat4 parentToView = childOfView ? Mat4(1.0f)
                                    : glm::inverse(view->LocalToCanvas()) * c->LocalToCanvas() *
                                          glm::inverse(localMatrix);
    // Only the 2x2 part is kept, because it converts shifts of the anchored position, which a
    // translation must not affect.
    b.toView = glm::mat2(Vec2(parentToView[0]), Vec2(parentToView[1]));
    // The content's corners with its local position taken back to anchored position zero.
    Vec2 at = c->anchoredPosition();
    Mat4 baseMatrix = localMatrix;
    // The anchored position is an offset in the parent's space, so it can be taken straight off
    // the translation column. The bounds then hold for any position, and callers add toView *
    // position themselves.
    baseMatrix[3][0] -= at.x;
    baseMatrix[3][1] -= at.y;
    Mat4 contentToView = parentToView * baseMatrix;
    Rect cr = c->rect();
    Vec2 lo{1e30f, 1e30f};
    Vec2 hi{-1e30f, -1e30f};
    for (Vec2 corner :
         {cr.min(), Vec2{cr.x, cr.y + cr.height}, cr.max(), Vec2{cr.x + cr.width, cr.y}}) {
        Vec4 p = contentToView * Vec4(corner, 0.0f, 1.0f);
        lo = glm::min(lo, Vec2(p.x, p.y));
        hi = glm::max(hi, Vec2(p.x, p.y));
    }
    // Content smaller than the view is kept against the view's side that its pivot names.
    Vec2 pivot = c->pivot();
    for (int axis = 0; axis < 2; ++axis) {
        // In a view 100 high, content from 10 to 70 leaves extra = 40. With pivot 1 the range
        // becomes -30 to 70, so fitting it to the view puts the content's top at the view's top.
        float extra = (b.viewMax[axis] - b.viewMin[axis]) - (hi[axis] - lo[axis]);
        if (extra > 0.0f) {
            lo[axis] -= extra * pivot[axis];
            hi[axis] += extra * (1.0f - pivot[axis]);
        }
    }
    b.baseMin = lo;
    b.baseMax = hi;
    return true;
}

// For a view from 0 to 100 and base bounds 0 to 300, a shift of 20 leaves a gap below and gives
// -20, while a shift of -250 leaves the upper edge at 50 and gives 50. Unrestricted movement,
// missing rectangles and disabled axes give zero.
Vec2 ScrollRect::BoundsOffset(Vec2 at) const {
    Bounds b;
    if (movementType == MovementType::Unrestricted || !MeasureBounds(b)) {
        return {0.0f, 0.0f};
    }
    Vec2 shift = b.toView * at;
    Vec2 offsetInView{0.0f, 0.0f};
    bool axes[2] = {horizontal, vertical};
    for (int axis = 0; axis < 2; ++axis) {
        if (!axes[axis]) {
            continue;
        }
        // One correction per axis is enough: MeasureBounds made the range at least as large as the
        // view, so gaps cannot open on both sides at once.
        if (b.baseMin[axis] + shift[axis] > b.viewMin[axis] + kBoundsTolerance) {
            offsetInView[axis] = (b.viewMin[axis] - b.baseMin[axis]) - shift[axis];
        } else if (b.baseMax[axis] + shift[axis] < b.viewMax[axis] - kBoundsTolerance) {
            offsetInView[axis] = (b.viewMax[axis] - b.baseMax[axis]) - shift[axis];
        }
    }
    if (b.toView == glm::mat2(1.0f)) {
        return offsetInView;
    }
    float det = glm::determinant(b.toView);
    // The offset was found in view space but is applied to the anchored position, so it is
    // converted back. A flattened matrix has no inverse and yields no correction.
    return std::abs(det) < 1e-12f ? Vec2(0.0f) : glm::inverse(b.toView) * offsetInView;
}

void ScrollRect::MoveContent(Vec2 position) {
    RectTransform* c = content.get();
    if (c == nullptr) {
        return;
    }
    Vec2 current = c->anchoredPosition();
    Vec2 next = current;
    if (horizontal) {
        next.x = position.x;
    }
    if (vertical) {
        next.y = position.y;
    }
    if (next != current) {
        c->SetAnchoredPosition(next);
    }
}

// 0 means the content's left or lower edge is at the view's, 1 its right or upper edge. With a
// view from 0 to 100 and content 300 long, hidden is 200, and a content edge at -50 gives 0.25. An
// axis with nothing hidden reads 0.
Vec2 ScrollRect::normalizedPosition() const {
    Bounds b;
    RectTransform* c = content.get();
    if (c == nullptr || !MeasureBounds(b)) {
        return {0.0f, 0.0f};
    }
    Vec2 contentMin = b.ContentMin(c->anchoredPosition());
    Vec2 result{0.0f, 0.0f};
    for (int axis = 0; axis < 2; ++axis) {
        float hidden = (b.baseMax[axis] - b.baseMin[axis]) - (b.viewMax[axis] - b.viewMin[axis]);
        if (hidden > kBoundsTolerance) {
            result[axis] = (b.viewMin[axis] - contentMin[axis]) / hidden;
        }
    }
    return result;
}

void ScrollRect::SetNormalizedPosition(Vec2 position) {
    Bounds b;
    RectTransform* c = content.get();
    if (c == nullptr || !MeasureBounds(b)) {
        return;
    }
    // The wanted content edge in view space, then back to an anchored position.
    Vec2 shift = b.toView * c->anchoredPosition();
    for (int axis = 0; axis < 2; ++axis) {
        float hidden = (b.baseMax[axis] - b.baseMin[axis]) - (b.viewMax[axis] - b.viewMin[axis]);
        if (hidden > kBoundsTolerance) {
            // The reverse of normalizedPosition: 0.25 with 200 hidden and the view's edge at 0
            // wants the content edge at -50. Values outside 0 to 1 are not clamped here.
            float wantedMin = b.viewMin[axis] - position[axis] * hidden;
            shift[axis] = wantedMin - b.baseMin[axis];
        }
    }
    if (b.toView == glm::mat2(1.0f)) {
        MoveContent(shift);
    } else if (std::abs(glm::determinant(b.toView)) >= 1e-12f) {
        MoveContent(glm::inverse(b.toView) * shift);
    }
}

void ScrollRect::SetHorizontalNormalizedPosition(float value) {
    SetNormalizedPosition({value, normalizedPosition().y});
}

void ScrollRect::SetVerticalNormalizedPosition(float value) {
    SetNormalizedPosition({normalizedPosition().x, value});
}

void ScrollRect::OnEnable() {
    dragging_ = false;
    velocity_ = {0.0f, 0.0f};
    havePrevious_ = false;
    // Records the present state as the baseline, so that enabling is not itself reported as a
    // change. Without content the first LateUpdate that finds some records it silently.
    if (RectTransform* c = content.get()) {
        previousPosition_ = c->anchoredPosition();
        previousContentRect_ = c->rect();
        if (RectTransform* view = viewRect()) {
            previousViewRect_ = view->rect();
        }
        havePrevious_ = true;
    }
}

void ScrollRect::OnDisable() {
    dragging_ = false;
    velocity_ = {0.0f, 0.0f};
}

void ScrollRect::LateUpdate() {
    RectTransform* c = content.get();
    if (c == nullptr) {
        return;
    }
    float dt = Time::unscaledDeltaTime();
    Vec2 position = c->anchoredPosition();
    Vec2 offset = BoundsOffset(position);
    bool axes[2] = {horizontal, vertical};
    if (!dragging_ && dt > 0.0f && (offset != Vec2(0.0f) || velocity_ != Vec2(0.0f))) {
        for (int axis = 0; axis < 2; ++axis) {
            if (!axes[axis]) {
                velocity_[axis] = 0.0f;
                continue;
            }
            // The spring starts from the current velocity_, so a fling runs on past the edge
            // before it is drawn back. Within bounds an elastic axis uses inertia like the others.
            if (movementType == MovementType::Elastic && offset[axis] != 0.0f) {
                float target = position[axis] + offset[axis];
                position[axis] =
                    SmoothDamp(position[axis], target, velocity_[axis], elasticity, dt);
                if (std::abs(target - position[axis]) < kSettleDistance) {
                    position[axis] = target;
                    velocity_[axis] = 0.0f;
                }
            } else if (inertia) {
                // decelerationRate is the share of speed left after one second, whatever the frame
                // rate. At 0.25, a step of half a second halves 1000 to 500, and a second one
                // leaves 250.
                velocity_[axis] *= std::pow(decelerationRate, dt);
                if (std::abs(velocity_[axis]) < kStopSpeed) {
                    velocity_[axis] = 0.0f;
                }
                position[axis] += velocity_[axis] * dt;
            } else {
                velocity_[axis] = 0.0f;
            }
        }
        if (movementType == MovementType::Clamped) {
            // Measured afresh, since the position has moved since the first offset was taken. An
            // axis that had to be pushed back also loses its speed, or it would keep pressing
            // against the edge.
            Vec2 back = BoundsOffset(position);
            position += back;
            for (int axis = 0; axis < 2; ++axis) {
                if (back[axis] != 0.0f) {
                    velocity_[axis] = 0.0f;
                }
            }
        }
        MoveContent(position);
    }
    Vec2 now = c->anchoredPosition();
    if (dragging_ && inertia && dt > 0.0f && havePrevious_) {
        Vec2 measured = (now - previousPosition_) / dt;
        // Moves part of the way to the measured speed to smooth out uneven pointer steps. With dt
        // = 0.02 the share is 0.2, so a measured 500 takes velocity_ from 0 to 100; frames of 0.1
        // seconds or longer take the measured speed whole.
        velocity_ += (measured - velocity_) * std::min(1.0f, dt * 10.0f);
    }
    RectTransform* view = viewRect();
    Rect contentRect = c->rect();
    Rect viewRectNow = view ? view->rect() : Rect{};
    if (!havePrevious_ || now != previousPosition_ || contentRect != previousContentRect_ ||
        viewRectNow != previousViewRect_) {
        // The new state is stored before the callback runs, so content moved by a listener shows
        // up as a fresh change in the next LateUpdate.
        bool report = havePrevious_;
        previousPosition_ = now;
        previousContentRect_ = contentRect;
        previousViewRect_ = viewRectNow;
        havePrevious_ = true;
        if (report) {
            onValueChanged.Invoke(normalizedPosition());
        }
    }
}

// Converts the point and does not test whether it lies inside the view, so a drag can continue
// beyond the view's edges.
bool ScrollRect::PointerInView(Vec2 screenPoint, Vec2& local) const {
    RectTransform* view = viewRect();
    return view != nullptr && view->ScreenPointToLocal(screenPoint, local);
}

void ScrollRect::OnPointerDown(PointerEventData&) {
    StopMovement();
}

void ScrollRect::OnBeginDrag(PointerEventData& event) {
    RectTransform* c = content.get();
    Vec2 local;
    // From the press, not from where the drag threshold was passed: the content stays under
    // the finger.
    if (c == nullptr || !PointerInView(event.pressPosition, local)) {
        return;
    }
    dragging_ = true;
    velocity_ = {0.0f, 0.0f};
    dragStartPointer_ = local;
    dragStartContent_ = c->anchoredPosition();
}

void ScrollRect::OnDrag(PointerEventData& event) {
    Vec2 local;
    if (!dragging_ || content.get() == nullptr || !PointerInView(event.position, local)) {
        return;
    }
    // Worked out from the start of the drag and not from the last position, so rounding and rubber
    // banding do not add up over many events.
    Vec2 position = dragStartContent_ + (local - dragStartPointer_);
    Vec2 offset = BoundsOffset(position);
    if (movementType == MovementType::Elastic) {
        Rect view = viewRect()->rect();
        Vec2 viewSize = view.size();
        for (int axis = 0; axis < 2; ++axis) {
            if (offset[axis] != 0.0f) {
                // The offset puts the content back on its bound, then the damped overshoot is
                // added again. Dragged 100 too far in a view of 100, the offset is -100 and the
                // content ends about 35.5 past the bound.
                position[axis] += offset[axis] + RubberBand(-offset[axis], viewSize[axis]);
            }
        }
    } else if (movementType == MovementType::Clamped) {
        position += offset;
    }
    MoveContent(position);
}

void ScrollRect::OnEndDrag(PointerEventData&) {
    // velocity_ is left as it is, so the next LateUpdate carries on with the speed of the drag.
    dragging_ = false;
}

void ScrollRect::RegisterType() {
    TypeRegistry::RegisterEnum<MovementType>("ScrollRect.MovementType",
                                             {{"Unrestricted", MovementType::Unrestricted},
                                              {"Elastic", MovementType::Elastic},
                                              {"Clamped", MovementType::Clamped}});
    TypeRegistry::Register<ScrollRect>("ScrollRect")
        .Field("content", &ScrollRect::content)
        .Field("viewport", &ScrollRect::viewport)
        .Field("horizontal", &ScrollRect::horizontal)
        .Field("vertical", &ScrollRect::vertical)
        .Field("movementType", &ScrollRect::movementType)
        .Field("elasticity", &ScrollRect::elasticity)
        .Field("inertia", &ScrollRect::inertia)
        .Field("decelerationRate", &ScrollRect::decelerationRate)
        .Operation("StopMovement", &ScrollRect::StopMovement);
}

}  // namespace engine
