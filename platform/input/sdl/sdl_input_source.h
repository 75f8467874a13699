// Input from an SDL window: the left mouse button is the primary touch, the keyboard gives keys,
// and a window resize reports the new screen size. Its header carries no SDL types.
#pragma once

#include <cstdint>
#include <functional>

#include "platform/input/input_source.h"

namespace engine {

class SdlInputSource : public InputSource {
public:
    // Reads the events of the window with this SDL window id (SDL_GetWindowID). SDL's video
    // subsystem must be initialised before the first poll. Polling drains SDL's whole event
    // queue; events that are not input go to the handler set with SetOtherEventHandler.
    explicit SdlInputSource(std::uint32_t windowId);

    void Poll(const InputClock& now, std::vector<InputEvent>& out) override;

    // The user closed the window (or the system asked the program to quit).
    bool quitRequested() const { return quitRequested_; }
    // Receives every event the source does not use, as a pointer to the SDL_Event.
    // Called with false when the window loses the keyboard focus or is minimised, and with true
    // when it has it back.
    void SetFocusHandler(std::function<void(bool focused)> handler) { focus_ = std::move(handler); }
    void SetOtherEventHandler(std::function<void(const void* sdlEvent)> handler) {
        otherEvents_ = std::move(handler);
    }
    // When the game sees a screen of its own inside the window (a letterboxed reference
    // screen), maps window pixels (origin top left, y down) to that screen's pixels, and reports
    // `screenSize` instead of the window's. Without it, the screen is the window.
    void SetScreenMapping(std::function<Vec2(Vec2 windowPixel)> toScreen, Vec2 screenSize) {
        toScreen_ = std::move(toScreen);
        mappedScreenSize_ = screenSize;
        sizeReported_ = false;
    }

private:
    void ReportScreenSize(std::vector<InputEvent>& out);
    Vec2 ToScreen(int x, int y) const;
    void ReleaseEverything(std::vector<InputEvent>& out);

    std::uint32_t windowId_;
    bool quitRequested_ = false;
    bool sizeReported_ = false;
    bool buttonsHeld_[kMouseButtonCount] = {};
    std::vector<int> keysHeld_;
    std::function<void(const void*)> otherEvents_;
    std::function<void(bool)> focus_;
    std::function<Vec2(Vec2)> toScreen_;
    Vec2 mappedScreenSize_{0.0f, 0.0f};
};

}  // namespace engine
