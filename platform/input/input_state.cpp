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
        frameStarts_[kept] = touches_[i].position;
        ++kept;
    }
    touches_.resize(kept);
    frameStarts_.resize(kept);
}

InputState::Outcome InputState::Apply(const InputEvent& event, std::string& reason) {
    switch (event.kind) {
        case InputEvent::Kind::PointerDown:
            return PointerDown(event, reason);
        case InputEvent::Kind::PointerMove:
            return PointerMove(event, reason);
        case InputEvent::Kind::PointerUp:
        case InputEvent::Kind::PointerCancel:
            return PointerEnd(event, reason);
        case InputEvent::Kind::KeyDown:
        case InputEvent::Kind::KeyUp:
            return KeyChange(event, reason);
        case InputEvent::Kind::ScreenSize:
            if (!(event.position.x >= 1.0f && event.position.y >= 1.0f)) {
                reason = "a screen size must be at least 1 by 1 pixel";
                return Outcome::Ignored;
            }
            screenSize_ = event.position;
            return Outcome::Applied;
    }
    reason = "unknown event kind";
    return Outcome::Ignored;
}

bool InputState::GetMouseButton(int button) const {
    return button >= 0 && button < kMouseButtonCount && buttons_[button].held;
}
bool InputState::GetMouseButtonDown(int button) const {
    return button >= 0 && button < kMouseButtonCount && buttons_[button].down;
}
bool InputState::GetMouseButtonUp(int button) const {
    return button >= 0 && button < kMouseButtonCount && buttons_[button].up;
}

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

InputState::Outcome InputState::PointerDown(const InputEvent& event, std::string& reason) {
    if (event.pointer != kPrimaryPointer && event.button != 0) {
        reason = "only the primary pointer has mouse buttons other than 0";
        return Outcome::Ignored;
    }
    if (event.button < 0 || event.button >= kMouseButtonCount) {
        reason = "mouse button " + std::to_string(event.button) + " does not exist";
        return Outcome::Ignored;
    }
    if (event.button != 0) {
        Button& button = buttons_[event.button];
        if (button.held) {
            reason = "mouse button " + std::to_string(event.button) + " is already down";
            return Outcome::Ignored;
        }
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
        reason = PointerName(event.pointer) + " is already down";
        return Outcome::Ignored;
    }
    touches_.push_back(
        {event.pointer, event.position, {0.0f, 0.0f}, TouchPhase::Began, event.position});
    frameStarts_.push_back(event.position);
    if (event.pointer == kPrimaryPointer) {
        mousePosition_ = mousePressPosition_ = event.position;
        buttons_[0].held = buttons_[0].down = true;
    }
    return Outcome::Applied;
}

InputState::Outcome InputState::PointerMove(const InputEvent& event, std::string& reason) {
    int index = FindIndex(event.pointer);
    if (index < 0) {
        if (event.pointer == kPrimaryPointer) {
            mousePosition_ = event.position;  // hovering
            return Outcome::Applied;
        }
        reason = PointerName(event.pointer) + " is not down";
        return Outcome::Ignored;
    }
    auto i = static_cast<std::size_t>(index);
    Touch& touch = touches_[i];
    if (IsOver(touch.phase)) {
        return Outcome::Deferred;
    }
    touch.position = event.position;
    touch.deltaPosition = event.position - frameStarts_[i];
    if (touch.phase != TouchPhase::Began) {
        bool moved = touch.deltaPosition.x != 0.0f || touch.deltaPosition.y != 0.0f;
        touch.phase = moved ? TouchPhase::Moved : TouchPhase::Stationary;
    }
    if (event.pointer == kPrimaryPointer) {
        mousePosition_ = event.position;
    }
    return Outcome::Applied;
}

InputState::Outcome InputState::PointerEnd(const InputEvent& event, std::string& reason) {
    bool cancel = event.kind == InputEvent::Kind::PointerCancel;
    if (!cancel && event.pointer == kPrimaryPointer && event.button != 0) {
        if (event.button < 0 || event.button >= kMouseButtonCount) {
            reason = "mouse button " + std::to_string(event.button) + " does not exist";
            return Outcome::Ignored;
        }
        Button& button = buttons_[event.button];
        if (!button.held) {
            reason = "mouse button " + std::to_string(event.button) + " is not down";
            return Outcome::Ignored;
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
        reason = PointerName(event.pointer) + " is not down";
        return Outcome::Ignored;
    }
    auto i = static_cast<std::size_t>(index);
    Touch& touch = touches_[i];
    if (touch.phase == TouchPhase::Began) {
        return Outcome::Deferred;
    }
    if (event.hasPosition) {
        touch.position = event.position;
        touch.deltaPosition = event.position - frameStarts_[i];
    }
    touch.phase = cancel ? TouchPhase::Canceled : TouchPhase::Ended;
    if (event.pointer == kPrimaryPointer) {
        mousePosition_ = touch.position;
        buttons_[0].held = false;
        buttons_[0].up = true;
    }
    return Outcome::Applied;
}

InputState::Outcome InputState::KeyChange(const InputEvent& event, std::string& reason) {
    if (event.key >= Key::Count) {
        reason = "unknown key";
        return Outcome::Ignored;
    }
    std::size_t k = Index(event.key);
    if (event.kind == InputEvent::Kind::KeyDown) {
        if (keysHeld_.test(k)) {
            reason = "key " + std::string(KeyName(event.key)) + " is already down";
            return Outcome::Ignored;
        }
        if (keysUp_.test(k)) {
            return Outcome::Deferred;
        }
        keysHeld_.set(k);
        keysDown_.set(k);
        return Outcome::Applied;
    }
    if (!keysHeld_.test(k)) {
        reason = "key " + std::string(KeyName(event.key)) + " is not down";
        return Outcome::Ignored;
    }
    if (keysDown_.test(k)) {
        return Outcome::Deferred;
    }
    keysHeld_.reset(k);
    keysUp_.set(k);
    return Outcome::Applied;
}

}  // namespace engine
