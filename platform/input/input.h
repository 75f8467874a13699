// Input as the game reads it, and the frame system that polls a source and delivers presses on
// colliders to components (OnMouseDown, OnMouseDrag, OnMouseUp).
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "platform/core/math.h"
#include "platform/core/ref.h"
#include "platform/core/system.h"
#include "platform/input/input_source.h"
#include "platform/input/input_state.h"
#include "platform/input/key.h"

namespace engine {

class SceneObject;

// Finds the object whose collider lies under a screen point (pixels, origin bottom left), or
// none. The app wires one from the camera and the physics ray cast.
using ColliderPicker = std::function<SceneObject*(Vec2 screenPoint)>;
// Whether a screen point lies over a widget that takes the pointer. Installed by the widgets.
using WidgetHitTest = std::function<bool(Vec2 screenPoint)>;

class InputSystem : public System {
public:
    InputSystem();
    explicit InputSystem(std::unique_ptr<InputSource> source);
    ~InputSystem() override;
    InputSystem(const InputSystem&) = delete;
    InputSystem& operator=(const InputSystem&) = delete;

    // The system the static Input front reads: the most recently created one still alive.
    static InputSystem* Current();

    // Without a source nothing is ever pressed.
    void SetSource(std::unique_ptr<InputSource> source);
    InputSource* source() const { return source_.get(); }

    void SetColliderPicker(ColliderPicker picker) { picker_ = std::move(picker); }
    void SetWidgetHitTest(WidgetHitTest hitTest) { widgetHitTest_ = std::move(hitTest); }
    // Whether a press over a widget is kept from the collider behind it. Off by default:
    // collider presses ignore the user interface, and the game asks IsPointerOverWidget where it
    // cares.
    void SetWidgetsBlockColliders(bool block) { widgetsBlockColliders_ = block; }

    // Feeds one event as if the source had reported it, for this frame's poll or, between
    // frames, the next one.
    void Inject(const InputEvent& event) { queued_.push_back(event); }

    const InputState& state() const { return state_; }
    bool IsOverWidget(Vec2 screenPoint) const;
    // The object that took the current press of the primary pointer, if it still exists.
    SceneObject* pressedObject() const;

    void PollInput() override;
    void AfterFixedSteps() override;

private:
    std::unique_ptr<InputSource> source_;
    std::vector<InputEvent> queued_;
    InputState state_;
    ColliderPicker picker_;
    WidgetHitTest widgetHitTest_;
    bool widgetsBlockColliders_ = false;
    Ref<SceneObject> pressed_;
};

// The static front the game calls (Input::GetMouseButtonDown(0), Input::GetTouch(0), ...). It
// reads the current InputSystem; with none, nothing is pressed and there are no touches.
class Input {
public:
    static Vec2 mousePosition();
    // Where the primary pointer last went down; the point that OnMouseDown's press was picked at.
    static Vec2 mousePressPosition();
    static bool GetMouseButton(int button);
    static bool GetMouseButtonDown(int button);
    static bool GetMouseButtonUp(int button);

    static int touchCount();
    // Throws std::out_of_range for an index outside 0 .. touchCount() - 1.
    static Touch GetTouch(int index);

    static bool GetKey(Key key);
    static bool GetKeyDown(Key key);
    static bool GetKeyUp(Key key);

    // Whether the primary pointer, or the finger `fingerId`, is over a widget that takes the
    // pointer. False for a finger that is not down.
    static bool IsPointerOverWidget();
    static bool IsPointerOverWidget(int fingerId);

    // The screen in pixels.
    static Vec2 screenSize();
};

}  // namespace engine
