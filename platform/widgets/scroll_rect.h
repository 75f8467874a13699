// A scroll area: a content rectangle dragged inside a viewport, with inertia and bounds that are
// kept softly (elastic), hard (clamped) or not at all. Every change of the content's position,
// by a drag, by its own motion or by code, is reported once per frame with the normalized
// position.
#pragma once

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/ref.h"
#include "platform/render/rect.h"
#include "platform/widgets/pointer_events.h"
#include "platform/widgets/ui_event.h"

namespace engine {

class RectTransform;

class ScrollRect : public Behaviour, public PointerDownHandler, public DragHandler {
public:
    enum class MovementType { Unrestricted, Elastic, Clamped };

    Ref<RectTransform> content;
    // Without one, the scroll rect's own rectangle is the viewport.
    Ref<RectTransform> viewport;
    bool horizontal = true;
    bool vertical = true;
    MovementType movementType = MovementType::Elastic;
    // Seconds an elastic overshoot takes, roughly, to come back.
    float elasticity = 0.1f;
    bool inertia = true;
    // The part of the velocity left after one second.
    float decelerationRate = 0.135f;

    UiEvent<Vec2> onValueChanged;

    RectTransform* viewRect() const;
    // 0 at the left/bottom end, 1 at the right/top end; 0 on an axis where the content fits.
    Vec2 normalizedPosition() const;
    void SetNormalizedPosition(Vec2 position);
    float horizontalNormalizedPosition() const { return normalizedPosition().x; }
    float verticalNormalizedPosition() const { return normalizedPosition().y; }
    void SetHorizontalNormalizedPosition(float value);
    void SetVerticalNormalizedPosition(float value);

    // Canvas units per second.
    Vec2 velocity() const { return velocity_; }
    void SetVelocity(Vec2 velocity) { velocity_ = velocity; }
    void StopMovement() { velocity_ = {0.0f, 0.0f}; }
    bool dragging() const { return dragging_; }

    void OnEnable() override;
    void OnDisable() override;
    void LateUpdate() override;
    void OnPointerDown(PointerEventData& event) override;
    void OnBeginDrag(PointerEventData& event) override;
    void OnDrag(PointerEventData& event) override;
    void OnEndDrag(PointerEventData& event) override;

    static void RegisterType();

private:
    // The viewport, and the content as it would stand at anchored position zero, both in the
    // viewport's space; `toView` maps a change of the anchored position into that space. Working
    // from zero keeps "in bounds" positions exact: an offset is (edge - base) - position.
    struct Bounds {
        Vec2 viewMin, viewMax, baseMin, baseMax;
        glm::mat2 toView{1.0f};
        Vec2 ContentMin(Vec2 at) const { return baseMin + toView * at; }
        Vec2 ContentMax(Vec2 at) const { return baseMax + toView * at; }
    };
    bool MeasureBounds(Bounds& bounds) const;
    // What must be added to the content's anchored position `at` to bring it back in bounds.
    Vec2 BoundsOffset(Vec2 at) const;
    void MoveContent(Vec2 position);
    bool PointerInView(Vec2 screenPoint, Vec2& local) const;

    Vec2 velocity_{0.0f, 0.0f};
    bool dragging_ = false;
    Vec2 dragStartPointer_{0.0f, 0.0f};
    Vec2 dragStartContent_{0.0f, 0.0f};
    Vec2 previousPosition_{0.0f, 0.0f};
    Rect previousContentRect_;
    Rect previousViewRect_;
    bool havePrevious_ = false;
};

}  // namespace engine
