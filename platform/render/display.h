#pragma once

#include <functional>

namespace engine {

// What the game may ask of the window it is drawn in: fullscreen or not. The program installs
// the window's own controls; without them (headless runs, tests) there is no window to change,
// fullscreen reads false and setting it does nothing.
class Display {
public:
    struct Controls {
        std::function<bool()> fullscreen;
        std::function<void(bool)> setFullscreen;
    };

    static void Install(Controls controls);
    static bool available();
    static bool fullscreen();
    static void SetFullscreen(bool on);
};

}  // namespace engine
