/*
 * Translates between keys and their script names through one table indexed by the enumerator's
 * value.
 */
#include "platform/input/key.h"

#include <array>
#include <cctype>

namespace engine {
namespace {

// The order must match the Key enumerators exactly, because a position here is cast straight to a
// Key and back. A missing name would still compile and shift the names after it.
constexpr std::array<std::string_view, static_cast<std::size_t>(Key::Count)> kNames = {
    // clang-format off
    "Escape", "Return", "Space", "Backspace", "Tab",
    "Left", "Right", "Up", "Down",
    "A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M",
    "N", "O", "P", "Q", "R", "S", "T", "U", "V", "W", "X", "Y", "Z",
    "Alpha0", "Alpha1", "Alpha2", "Alpha3", "Alpha4", "Alpha5", "Alpha6", "Alpha7", "Alpha8", "Alpha9",
    "F1", "F2", "F3", "F4", "F5", "F6", "F7", "F8", "F9", "F10", "F11", "F12",
    "LeftShift", "RightShift", "LeftControl", "RightControl", "LeftAlt", "RightAlt",
    // clang-format on
};

// The casts to unsigned char matter: std::tolower is undefined for negative values other than EOF.
bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(a[i])) !=
            std::tolower(static_cast<unsigned char>(b[i]))) {
            return false;
        }
    }
    return true;
}

}  // namespace

std::optional<Key> KeyFromName(std::string_view name) {
    if (EqualsIgnoringCase(name, "Back")) {
        return kBackKey;
    }
    // Relies on Alpha0 to Alpha9 being consecutive: "7" gives Alpha0 + 7, which is Alpha7.
    if (name.size() == 1 && name[0] >= '0' && name[0] <= '9') {
        return static_cast<Key>(static_cast<int>(Key::Alpha0) + (name[0] - '0'));
    }
    for (std::size_t i = 0; i < kNames.size(); ++i) {
        if (EqualsIgnoringCase(name, kNames[i])) {
            return static_cast<Key>(i);
        }
    }
    return std::nullopt;
}

// Values outside the table, Key::Count among them, give "Unknown".
std::string_view KeyName(Key key) {
    auto index = static_cast<std::size_t>(key);
    return index < kNames.size() ? kNames[index] : std::string_view("Unknown");
}

}  // namespace engine
