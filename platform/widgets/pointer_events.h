// What the widget system tells the widgets under the pointer. A behaviour takes part by deriving
// from the handler interfaces it needs; the system looks for the nearest one from the widget hit
// upwards through its parents.
#pragma once

#include "platform/core/math.h"
#include "platform/core/ref.h"

namespace engine {

class Graphic;
class SceneObject;

struct PointerEventData {
    int pointerId = 0;
    // Screen pixels, origin lower left.
    Vec2 position{0.0f, 0.0f};
    Vec2 delta{0.0f, 0.0f};
    Vec2 pressPosition{0.0f, 0.0f};
    // The widget under the pointer now, and the one the press landed on.
    Ref<Graphic> hit;
    Ref<Graphic> pressHit;
    bool dragging = false;
};

class PointerDownHandler {
public:
    virtual ~PointerDownHandler() = default;
    virtual void OnPointerDown(PointerEventData& event) = 0;
};

// The pointer that went down on this handler is released, wherever it is (also after a drag).
class PointerUpHandler {
public:
    virtual ~PointerUpHandler() = default;
    virtual void OnPointerUp(PointerEventData& event) = 0;
};

// Pressed and released on the same handler, without a drag in between.
class PointerClickHandler {
public:
    virtual ~PointerClickHandler() = default;
    virtual void OnPointerClick(PointerEventData& event) = 0;
};

// A drag starts once the pointer has moved the drag threshold from where it went down.
class DragHandler {
public:
    virtual ~DragHandler() = default;
    virtual void OnBeginDrag(PointerEventData& event) = 0;
    virtual void OnDrag(PointerEventData& event) = 0;
    virtual void OnEndDrag(PointerEventData& event) = 0;
};

}  // namespace engine
