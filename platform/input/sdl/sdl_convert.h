// Conversions between SDL's input values and the engine's. Only the SDL backend includes this.
#pragma once

#include <optional>

#include <SDL.h>

#include "platform/core/math.h"
#include "platform/input/key.h"

namespace engine::sdl {

// SDL gives window coordinates in points with y down; the engine wants pixels with y up.
inline Vec2 PixelFromWindow(int x, int y, int windowWidth, int windowHeight, int pixelWidth,
                            int pixelHeight) {
    // Points and pixels differ on high-density displays, so each axis gets its own scale. A zero
    // window size falls back to 1, which avoids a division by zero.
    float sx =
        windowWidth > 0 ? static_cast<float>(pixelWidth) / static_cast<float>(windowWidth) : 1.0f;
    float sy = windowHeight > 0 ? static_cast<float>(pixelHeight) / static_cast<float>(windowHeight)
                                : 1.0f;
    // The half point aims at the centre of the point, and y is flipped before scaling. In an 800
    // by 600 window with 1600 by 1200 pixels, (0, 0) becomes (1, 1199) and (0, 599) becomes (1,
    // 1).
    return {(static_cast<float>(x) + 0.5f) * sx,
            (static_cast<float>(windowHeight - y) - 0.5f) * sy};
}

// Mouse buttons: left, right, middle are 0, 1, 2.
inline std::optional<int> ButtonFromSdl(Uint8 button) {
    // SDL numbers these left 1, middle 2, right 3, so right and middle swap places here. Other
    // buttons give nothing.
    switch (button) {
        case SDL_BUTTON_LEFT:
            return 0;
        case SDL_BUTTON_RIGHT:
            return 1;
        case SDL_BUTTON_MIDDLE:
            return 2;
        default:
            return std::nullopt;
    }
}

// The range cases rely on Key listing letters, digits and function keys consecutively in SDL's
// order: SDLK_c is 2 past SDLK_a and gives Key::A + 2. A key without a counterpart gives nothing.
inline std::optional<Key> KeyFromSdl(SDL_Keycode code) {
    if (code >= SDLK_a && code <= SDLK_z) {
        return static_cast<Key>(static_cast<int>(Key::A) + (code - SDLK_a));
    }
    if (code >= SDLK_0 && code <= SDLK_9) {
        return static_cast<Key>(static_cast<int>(Key::Alpha0) + (code - SDLK_0));
    }
    if (code >= SDLK_F1 && code <= SDLK_F12) {
        return static_cast<Key>(static_cast<int>(Key::F1) + (code - SDLK_F1));
    }
    switch (code) {
        // Android's back button arrives as SDLK_AC_BACK and acts as Escape.
        case SDLK_ESCAPE:
        case SDLK_AC_BACK:
            return Key::Escape;
        case SDLK_RETURN:
        case SDLK_KP_ENTER:
            return Key::Return;
        case SDLK_SPACE:
            return Key::Space;
        case SDLK_BACKSPACE:
            return Key::Backspace;
        case SDLK_TAB:
            return Key::Tab;
        case SDLK_LEFT:
            return Key::Left;
        case SDLK_RIGHT:
            return Key::Right;
        case SDLK_UP:
            return Key::Up;
        case SDLK_DOWN:
            return Key::Down;
        case SDLK_LSHIFT:
            return Key::LeftShift;
        case SDLK_RSHIFT:
            return Key::RightShift;
        case SDLK_LCTRL:
            return Key::LeftControl;
        case SDLK_RCTRL:
            return Key::RightControl;
        case SDLK_LALT:
            return Key::LeftAlt;
        case SDLK_RALT:
            return Key::RightAlt;
        default:
            return std::nullopt;
    }
}

}  // namespace engine::sdl
