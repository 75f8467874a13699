/*
 * Folds raw events into the state the game reads for one frame. Apply routes an event by kind to a
 * handler, which checks first and writes last: it changes the state and returns Applied, or leaves
 * it untouched and returns Deferred or a Failure. BeginFrame has to run before a frame's events,
 * because the marks it clears (down, up, began, ended) are what make the handlers defer. The
 * vectors touches_ and frameStarts_ share one index, and the primary pointer's touch also drives
 * mouse button 0.
 */
#include "platform/input/input_state.h"

namespace engine {
namespace {

bool IsOver(TouchPhase phase) {
    return phase == TouchPhase::Ended || phase == TouchPhase::Canceled;
}

std::string PointerName(int pointer) {
    return pointer == kPrimaryPointer ? std::string("the primary pointer")
                                      : "touch " + std::to_string(pointer);
}

}  // namespace

// Compacts both vectors in place. kept never passes i, so a slot is read before it is overwritten
// and the survivors keep their order: with fingers 4, 7 and 9 where 7 has ended, 9 moves from
// index 2 to 1. Held flags stay as they are, since a press outlasts the frame.
void InputState::BeginFrame() {
    for (Button& button : buttons_) {
        button.down = false;
        button.up = false;
    }
    keysDown_.reset();
    keysUp_.reset();
    std::size_t kept = 0;
    for (std::size_t i = 0; i < touches_.size(); ++i) {
        if (IsOver(touches_[i].phase)) {
            continue;
        }
        touches_[kept] = touches_[i];
        touches_[kept].phase = TouchPhase::Stationary;
        touches_[kept].deltaPosition = {0.0f, 0.0f};
        // The last position becomes the base of the new frame's delta, so movement already
        // reported is not counted again.
        frameStarts_[kept] = touches_[i].position;
        ++kept;
    }
    touches_.resize(kept);
    frameStarts_.resize(kept);
}

Result<InputState::Outcome> InputState::Apply(const InputEvent& event) {
    switch (event.kind) {
        case InputEvent::Kind::PointerDown:
            return PointerDown(event);
        case InputEvent::Kind::PointerMove:
            return PointerMove(event);
        case InputEvent::Kind::PointerUp:
        case InputEvent::Kind::PointerCancel:
            return PointerEnd(event);
        case InputEvent::Kind::KeyDown:
        case InputEvent::Kind::KeyUp:
            return KeyChange(event);
        case InputEvent::Kind::ScreenSize:
            // The negated test also refuses NaN, for which >= is false.
            if (!(event.position.x >= 1.0f && event.position.y >= 1.0f)) {
                return Failure{"a screen size must be at least 1 by 1 pixel"};
            }
            screenSize_ = event.position;
            return Outcome::Applied;
    }
    return Failure{"unknown event kind"};
}

// The range check short-circuits, so a button that does not exist reads as not held instead of
// indexing outside the array.
bool InputState::GetMouseButton(int button) const {
    return button >= 0 && button < kMouseButtonCount && buttons_[button].held;
}
bool InputState::GetMouseButtonDown(int button) const {
    return button >= 0 && button < kMouseButtonCount && buttons_[button].down;
}
bool InputState::GetMouseButtonUp(int button) const {
    return button >= 0 && button < kMouseButtonCount && buttons_[button].up;
}

// The pointer leads into touches_, so it must not be kept across BeginFrame or a further press,
// which may move or drop the element.
const Touch* InputState::FindTouch(int fingerId) const {
    int index = FindIndex(fingerId);
    return index < 0 ? nullptr : &touches_[static_cast<std::size_t>(index)];
}

int InputState::FindIndex(int fingerId) const {
    for (std::size_t i = 0; i < touches_.size(); ++i) {
        if (touches_[i].fingerId == fingerId) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

Result<InputState::Outcome> InputState::PointerDown(const InputEvent& event) {
    if (event.pointer != kPrimaryPointer && event.button != 0) {
        return Failure{"only the primary pointer has mouse buttons other than 0"};
    }
    if (event.button < 0 || event.button >= kMouseButtonCount) {
        return Failure{"mouse button " + std::to_string(event.button) + " does not exist"};
    }
    if (event.button != 0) {
        Button& button = buttons_[event.button];
        if (button.held) {
            return Failure{"mouse button " + std::to_string(event.button) + " is already down"};
        }
        // Released earlier in this frame: pressing now would set up and down together, so the
        // press waits until BeginFrame has cleared up.
        if (button.up) {
            return Outcome::Deferred;
        }
        button.held = button.down = true;
        mousePosition_ = event.position;
        return Outcome::Applied;
    }
    int index = FindIndex(event.pointer);
    if (index >= 0) {
        if (IsOver(touches_[static_cast<std::size_t>(index)].phase)) {
            return Outcome::Deferred;  // the same finger again, in the frame it lifted
        }
        return Failure{PointerName(event.pointer) + " is already down"};
    }
    touches_.push_back(
        {event.pointer, event.position, {0.0f, 0.0f}, TouchPhase::Began, event.position});
    // Must grow together with touches_, or the shared index would find the wrong start or run past
    // the end.
    frameStarts_.push_back(event.position);
    if (event.pointer == kPrimaryPointer) {
        mousePosition_ = mousePressPosition_ = event.position;
        buttons_[0].held = buttons_[0].down = true;
    }
    return Outcome::Applied;
}

Result<InputState::Outcome> InputState::PointerMove(const InputEvent& event) {
    int index = FindIndex(event.pointer);
    if (index < 0) {
        if (event.pointer == kPrimaryPointer) {
            mousePosition_ = event.position;  // hovering
            return Outcome::Applied;
        }
        return Failure{PointerName(event.pointer) + " is not down"};
    }
    auto i = static_cast<std::size_t>(index);
    Touch& touch = touches_[i];
    if (IsOver(touch.phase)) {
        return Outcome::Deferred;
    }
    touch.position = event.position;
    // Measured from the start of the frame, not from the previous event, so several moves add up.
    // From (10, 10), moves to (15, 10) and then (12, 10) leave a delta of (2, 0), and a return to
    // (10, 10) makes the touch Stationary again.
    touch.deltaPosition = event.position - frameStarts_[i];
    // Began outlasts moves within its frame, so the game sees the press and PointerEnd can still
    // tell that it must defer.
    if (touch.phase != TouchPhase::Began) {
        bool moved = touch.deltaPosition.x != 0.0f || touch.deltaPosition.y != 0.0f;
        touch.phase = moved ? TouchPhase::Moved : TouchPhase::Stationary;
    }
    if (event.pointer == kPrimaryPointer) {
        mousePosition_ = event.position;
    }
    return Outcome::Applied;
}

Result<InputState::Outcome> InputState::PointerEnd(const InputEvent& event) {
    bool cancel = event.kind == InputEvent::Kind::PointerCancel;
    if (!cancel && event.pointer == kPrimaryPointer && event.button != 0) {
        if (event.button < 0 || event.button >= kMouseButtonCount) {
            return Failure{"mouse button " + std::to_string(event.button) + " does not exist"};
        }
        Button& button = buttons_[event.button];
        if (!button.held) {
            return Failure{"mouse button " + std::to_string(event.button) + " is not down"};
        }
        if (button.down) {
            return Outcome::Deferred;
        }
        if (event.hasPosition) {
            mousePosition_ = event.position;
        }
        button.held = false;
        button.up = true;
        return Outcome::Applied;
    }
    int index = FindIndex(event.pointer);
    if (index < 0 || IsOver(touches_[static_cast<std::size_t>(index)].phase)) {
        return Failure{PointerName(event.pointer) + " is not down"};
    }
    auto i = static_cast<std::size_t>(index);
    Touch& touch = touches_[i];
    // The release waits one frame; by then BeginFrame has turned Began into Stationary and the
    // same event applies.
    if (touch.phase == TouchPhase::Began) {
        return Outcome::Deferred;
    }
    if (event.hasPosition) {
        touch.position = event.position;
        touch.deltaPosition = event.position - frameStarts_[i];
    }
    touch.phase = cancel ? TouchPhase::Canceled : TouchPhase::Ended;
    // A cancel also sets up on button 0, so code reading the mouse sees it as a release; the
    // Canceled phase is what tells the two apart.
    if (event.pointer == kPrimaryPointer) {
        mousePosition_ = touch.position;
        buttons_[0].held = false;
        buttons_[0].up = true;
    }
    return Outcome::Applied;
}

Result<InputState::Outcome> InputState::KeyChange(const InputEvent& event) {
    // Count is no key and has no bit in the sets, whose test and set throw for an index past the
    // end.
    if (event.key >= Key::Count) {
        return Failure{"unknown key"};
    }
    std::size_t k = Index(event.key);
    if (event.kind == InputEvent::Kind::KeyDown) {
        if (keysHeld_.test(k)) {
            return Failure{"key " + std::string(KeyName(event.key)) + " is already down"};
        }
        if (keysUp_.test(k)) {
            return Outcome::Deferred;
        }
        keysHeld_.set(k);
        keysDown_.set(k);
        return Outcome::Applied;
    }
    if (!keysHeld_.test(k)) {
        return Failure{"key " + std::string(KeyName(event.key)) + " is not down"};
    }
    // A key pressed and released within one frame stays held until the next, where its release is
    // applied.
    if (keysDown_.test(k)) {
        return Outcome::Deferred;
    }
    keysHeld_.reset(k);
    keysUp_.set(k);
    return Outcome::Applied;
}

}  // namespace engine
