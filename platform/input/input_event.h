// The raw input that a source reports; InputState turns a frame's worth of these into what the
// game reads (held, down this frame, touch phases).
#pragma once

#include <cstdint>

#include "platform/core/math.h"
#include "platform/input/key.h"

namespace engine {

// Pointer 0 is the primary pointer: the mouse on a desktop, the first finger on a phone. Its
// button 0 is also touch 0, so code that reads touches and code that reads the mouse agree.
inline constexpr int kPrimaryPointer = 0;
// Left, right, middle.
inline constexpr int kMouseButtonCount = 3;

struct InputEvent {
    enum class Kind {
        PointerDown,    // pointer `pointer`, mouse button `button`, at `position`
        PointerMove,    // pointer moves to `position` (pressed or hovering)
        PointerUp,      // released; at `position` if `hasPosition`, else where it is
        PointerCancel,  // the system took the pointer away (the touch is cancelled)
        KeyDown,
        KeyUp,
        ScreenSize,  // the screen is now `position.x` by `position.y` pixels
    };

    Kind kind = Kind::PointerMove;
    int pointer = kPrimaryPointer;
    // Mouse button of the primary pointer: 0 left (the touch), 1 right, 2 middle.
    int button = 0;
    // Pixels, origin at the bottom left of the screen, y up.
    Vec2 position{0.0f, 0.0f};
    bool hasPosition = true;
    Key key = Key::Escape;
    // Where the event came from, for warnings about events that make no sense (a script line);
    // 0 when unknown.
    int sourceLine = 0;

    static InputEvent Down(Vec2 at, int pointer = kPrimaryPointer) {
        return {Kind::PointerDown, pointer, 0, at, true, Key::Escape, 0};
    }
    static InputEvent Move(Vec2 to, int pointer = kPrimaryPointer) {
        return {Kind::PointerMove, pointer, 0, to, true, Key::Escape, 0};
    }
    static InputEvent Up(Vec2 at, int pointer = kPrimaryPointer) {
        return {Kind::PointerUp, pointer, 0, at, true, Key::Escape, 0};
    }
    static InputEvent KeyEvent(Key key, bool down) {
        return {down ? Kind::KeyDown : Kind::KeyUp, kPrimaryPointer, 0, {}, false, key, 0};
    }
};

}  // namespace engine
