// Keyboard keys the game and the developer tools read. Escape doubles as the device back key.
#pragma once

#include <optional>
#include <string_view>

namespace engine {

enum class Key {
    // clang-format off
    Escape, Return, Space, Backspace, Tab,
    Left, Right, Up, Down,
    A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
    Alpha0, Alpha1, Alpha2, Alpha3, Alpha4, Alpha5, Alpha6, Alpha7, Alpha8, Alpha9,
    F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
    LeftShift, RightShift, LeftControl, RightControl, LeftAlt, RightAlt,
    // clang-format on
    Count
};

// The back key of a phone arrives as Escape, as on most engines.
inline constexpr Key kBackKey = Key::Escape;

// Names as scripts write them: the enumerator's name ("Escape", "R", "Alpha1", "F5"), matched
// without regard to case; "Back" is accepted for Escape and single digits for Alpha0..Alpha9.
std::optional<Key> KeyFromName(std::string_view name);
std::string_view KeyName(Key key);

}  // namespace engine
