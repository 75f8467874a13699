/*
 * Applies queued input events to the state once a frame, then turns the primary button's presses
 * into mouse hooks on scene objects. PollInput has to run before AfterFixedSteps, which reads the
 * button changes it has just applied. The object picked at the press stays in pressed_ and gets
 * the drags and the release wherever the pointer has moved. The static Input functions read the
 * same state through gCurrent and give neutral answers when there is no system.
 */
#include "platform/input/input.h"

#include <stdexcept>
#include <string>

#include "platform/core/component.h"
#include "platform/core/hook_guard.h"
#include "platform/core/log.h"
#include "platform/core/scene_object.h"
#include "platform/core/time.h"

namespace engine {
namespace {

// Not owned: a constructor points it at the new system, and a destructor clears it only if it
// still points at the one going away, so an older system cannot unhook a newer one.
InputSystem* gCurrent = nullptr;

enum class MouseHook { Down, Drag, Up };

// Calls the hook on every enabled behaviour of an active object. A handler may destroy or
// deactivate things, so each call first checks that its target is still there.
void Send(SceneObject& object, MouseHook hook) {
    // Collected before the first call, so a handler that adds or removes components cannot upset
    // the loop; a component added by a handler waits for the next hook.
    std::vector<Ref<Behaviour>> targets;
    for (Behaviour* behaviour : object.GetComponents<Behaviour>()) {
        targets.emplace_back(behaviour);
    }
    for (const Ref<Behaviour>& target : targets) {
        Behaviour* behaviour = target.get();
        if (behaviour == nullptr || !behaviour->enabled() ||
            !behaviour->object().activeInHierarchy()) {
            continue;
        }
        // Guarded one by one, as every other hook: a handler that throws is reported by name
        // and the others on the object still hear the press.
        switch (hook) {
            case MouseHook::Down:
                GuardedCall(*behaviour, "OnMouseDown", [behaviour] { behaviour->OnMouseDown(); });
                break;
            case MouseHook::Drag:
                GuardedCall(*behaviour, "OnMouseDrag", [behaviour] { behaviour->OnMouseDrag(); });
                break;
            case MouseHook::Up:
                GuardedCall(*behaviour, "OnMouseUp", [behaviour] { behaviour->OnMouseUp(); });
                break;
        }
    }
}

const InputState* CurrentState() {
    return gCurrent ? &gCurrent->state() : nullptr;
}

}  // namespace

InputSystem::InputSystem() : InputSystem(nullptr) {}

InputSystem::InputSystem(std::unique_ptr<InputSource> source) : source_(std::move(source)) {
    gCurrent = this;
}

InputSystem::~InputSystem() {
    if (gCurrent == this) {
        gCurrent = nullptr;
    }
}

InputSystem* InputSystem::Current() {
    return gCurrent;
}

void InputSystem::SetSource(std::unique_ptr<InputSource> source) {
    source_ = std::move(source);
}

bool InputSystem::IsOverWidget(Vec2 screenPoint) const {
    // With no hit test installed no point is over a widget; the check comes first because calling
    // an empty std::function throws.
    return widgetHitTest_ && widgetHitTest_(screenPoint);
}

SceneObject* InputSystem::pressedObject() const {
    return pressed_.get();
}

void InputSystem::PollInput() {
    state_.BeginFrame();
    if (source_) {
        source_->Poll({Time::frameCount(), Time::realtimeSinceStartup()}, queued_);
    }
    state_.ApplyAll(queued_, [](const InputEvent& event, const std::string& reason) {
        std::string where =
            event.sourceLine > 0 ? "input line " + std::to_string(event.sourceLine) + ": " : "";
        Log::Warning("Input: " + where + reason + "; event ignored");
    });
}

void InputSystem::AfterFixedSteps() {
    if (state_.GetMouseButtonDown(0)) {
        // Dropped before picking, so a press that hits nothing does not leave the previous object
        // to receive this press's drags and release.
        pressed_ = Ref<SceneObject>();
        // Where the button went down, not where the pointer is by now: a quick flick may have
        // left the object within the frame.
        Vec2 point = state_.mousePressPosition();
        if (picker_ && !(widgetsBlockColliders_ && IsOverWidget(point))) {
            if (SceneObject* hit = picker_(point)) {
                // Stored before the hook runs, so pressedObject() already names the object inside
                // OnMouseDown.
                pressed_ = Ref<SceneObject>(hit);
                Send(*hit, MouseHook::Down);
            }
        }
    }
    if (state_.GetMouseButton(0)) {
        // Looked up again because OnMouseDown may have destroyed the object. On the frame of the
        // press, a button still held sends Down and then Drag.
        if (SceneObject* object = pressed_.get()) {
            Send(*object, MouseHook::Drag);
        }
    }
    if (state_.GetMouseButtonUp(0)) {
        SceneObject* object = pressed_.get();
        // Cleared before the hook, so pressedObject() is null inside OnMouseUp. A press and
        // release within one frame still send Down and then Up, as the three checks are
        // independent.
        pressed_ = Ref<SceneObject>();
        if (object != nullptr) {
            Send(*object, MouseHook::Up);
        }
    }
}

Vec2 Input::mousePosition() {
    const InputState* s = CurrentState();
    return s ? s->mousePosition() : Vec2{0.0f, 0.0f};
}
Vec2 Input::mousePressPosition() {
    const InputState* s = CurrentState();
    return s ? s->mousePressPosition() : Vec2{0.0f, 0.0f};
}
bool Input::GetMouseButton(int button) {
    const InputState* s = CurrentState();
    return s && s->GetMouseButton(button);
}
bool Input::GetMouseButtonDown(int button) {
    const InputState* s = CurrentState();
    return s && s->GetMouseButtonDown(button);
}
bool Input::GetMouseButtonUp(int button) {
    const InputState* s = CurrentState();
    return s && s->GetMouseButtonUp(button);
}

int Input::touchCount() {
    const InputState* s = CurrentState();
    return s ? static_cast<int>(s->touches().size()) : 0;
}

Touch Input::GetTouch(int index) {
    // Without a current system touchCount() is 0 and every index throws, so CurrentState() is not
    // null at the return.
    if (index < 0 || index >= touchCount()) {
        throw std::out_of_range("Input::GetTouch: no touch at index " + std::to_string(index) +
                                " (there are " + std::to_string(touchCount()) + ")");
    }
    return CurrentState()->touches()[static_cast<std::size_t>(index)];
}

bool Input::GetKey(Key key) {
    const InputState* s = CurrentState();
    return s && s->GetKey(key);
}
bool Input::GetKeyDown(Key key) {
    const InputState* s = CurrentState();
    return s && s->GetKeyDown(key);
}
bool Input::GetKeyUp(Key key) {
    const InputState* s = CurrentState();
    return s && s->GetKeyUp(key);
}

bool Input::IsPointerOverWidget() {
    return gCurrent && gCurrent->IsOverWidget(gCurrent->state().mousePosition());
}

bool Input::IsPointerOverWidget(int fingerId) {
    if (gCurrent == nullptr) {
        return false;
    }
    const Touch* touch = gCurrent->state().FindTouch(fingerId);
    return touch && gCurrent->IsOverWidget(touch->position);
}

Vec2 Input::screenSize() {
    const InputState* s = CurrentState();
    // With no system the size comes from a freshly constructed InputState, so its default is not
    // repeated here.
    return s ? s->screenSize() : InputState().screenSize();
}

}  // namespace engine
