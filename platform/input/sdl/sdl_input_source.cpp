/*
 * Drains SDL's event queue on each poll and turns mouse, keyboard and window events into engine
 * input events, in the order SDL delivers them. Positions are converted with the window's size at
 * that moment, through the screen mapping if one is set. The held buttons and keys are remembered
 * between polls: they filter out presses and releases that change nothing, and they tell what to
 * let go of when the focus is lost. Window events and events of unhandled types are passed on to
 * the other-event handler.
 */
#include "platform/input/sdl/sdl_input_source.h"

#include <algorithm>

#include <SDL.h>

#include "platform/core/application.h"
#include "platform/input/sdl/sdl_convert.h"

namespace engine {
namespace {

struct WindowMetrics {
    int width = 0, height = 0, pixelWidth = 0, pixelHeight = 0;
};

// All four sizes stay zero when the id names no window. Callers then use a scale of 1 or skip the
// size report.
WindowMetrics Metrics(std::uint32_t windowId) {
    WindowMetrics m;
    if (SDL_Window* window = SDL_GetWindowFromID(windowId)) {
        SDL_GetWindowSize(window, &m.width, &m.height);
        SDL_GetWindowSizeInPixels(window, &m.pixelWidth, &m.pixelHeight);
    }
    return m;
}

}  // namespace

SdlInputSource::SdlInputSource(std::uint32_t windowId) : windowId_(windowId) {}

Vec2 SdlInputSource::ToScreen(int x, int y) const {
    WindowMetrics m = Metrics(windowId_);
    if (toScreen_) {
        float sx = m.width > 0 ? float(m.pixelWidth) / float(m.width) : 1.0f;
        float sy = m.height > 0 ? float(m.pixelHeight) / float(m.height) : 1.0f;
        // The mapping takes y down, so this path only centres and scales; the flip to y up happens
        // only in PixelFromWindow below.
        return toScreen_({(float(x) + 0.5f) * sx, (float(y) + 0.5f) * sy});
    }
    return sdl::PixelFromWindow(x, y, m.width, m.height, m.pixelWidth, m.pixelHeight);
}

void SdlInputSource::ReportScreenSize(std::vector<InputEvent>& out) {
    Vec2 size = mappedScreenSize_;
    if (!toScreen_) {
        WindowMetrics m = Metrics(windowId_);
        size = {static_cast<float>(m.pixelWidth), static_cast<float>(m.pixelHeight)};
    }
    // An empty size is not reported and sizeReported_ is left alone: a first report is tried again
    // at the next poll, while a later one leaves the last reported size standing.
    if (size.x < 1.0f || size.y < 1.0f) {
        return;
    }
    InputEvent event;
    event.kind = InputEvent::Kind::ScreenSize;
    event.position = size;
    out.push_back(event);
    sizeReported_ = true;
}

// Focus went elsewhere: what was held will never be released here, so let go of it now.
void SdlInputSource::ReleaseEverything(std::vector<InputEvent>& out) {
    // Button 0 is the primary touch, so it ends as a cancel rather than a release; the other
    // buttons get an ordinary PointerUp. No cursor position comes with a focus change, hence
    // hasPosition is false.
    if (buttonsHeld_[0]) {
        InputEvent cancel;
        cancel.kind = InputEvent::Kind::PointerCancel;
        cancel.hasPosition = false;
        out.push_back(cancel);
    }
    for (int button = 1; button < kMouseButtonCount; ++button) {
        if (buttonsHeld_[button]) {
            InputEvent up;
            up.kind = InputEvent::Kind::PointerUp;
            up.button = button;
            up.hasPosition = false;
            out.push_back(up);
        }
    }
    // With the state cleared, a release that still arrives later matches what is recorded and is
    // dropped by Poll, so nothing is let go of twice.
    std::fill(std::begin(buttonsHeld_), std::end(buttonsHeld_), false);
    for (int key : keysHeld_) {
        out.push_back(InputEvent::KeyEvent(static_cast<Key>(key), false));
    }
    keysHeld_.clear();
    SDL_CaptureMouse(SDL_FALSE);
}

void SdlInputSource::Poll(const InputClock&, std::vector<InputEvent>& out) {
    // The size goes out ahead of this poll's other events. SetScreenMapping clears the flag, so a
    // new mapping is announced here too.
    if (!sizeReported_) {
        ReportScreenSize(out);
    }
    SDL_Event e;
    while (SDL_PollEvent(&e) != 0) {
        switch (e.type) {
            case SDL_QUIT:
                quitRequested_ = true;
                // The loop goes on after this, so events queued behind the quit are still handled
                // in this poll.
                Application::Quit();
                break;
            case SDL_MOUSEMOTION:
                if (e.motion.windowID == windowId_) {
                    out.push_back(InputEvent::Move(ToScreen(e.motion.x, e.motion.y)));
                }
                break;
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEBUTTONUP: {
                std::optional<int> button = sdl::ButtonFromSdl(e.button.button);
                if (!button || e.button.windowID != windowId_) {
                    break;
                }
                bool down = e.type == SDL_MOUSEBUTTONDOWN;
                if (buttonsHeld_[*button] == down) {
                    break;  // a release of a press we never saw, or the reverse
                }
                buttonsHeld_[*button] = down;
                InputEvent event = down ? InputEvent::Down(ToScreen(e.button.x, e.button.y))
                                        : InputEvent::Up(ToScreen(e.button.x, e.button.y));
                event.button = *button;
                out.push_back(event);
                // Keep receiving the drag when it leaves the window, so the release is seen.
                bool anyHeld = std::any_of(std::begin(buttonsHeld_), std::end(buttonsHeld_),
                                           [](bool held) { return held; });
                // Capture lasts until the last button is up: with left and right held, releasing
                // right keeps it on.
                SDL_CaptureMouse(anyHeld ? SDL_TRUE : SDL_FALSE);
                break;
            }
            case SDL_KEYDOWN:
            case SDL_KEYUP: {
                if (e.key.repeat != 0) {
                    break;
                }
                std::optional<Key> key = sdl::KeyFromSdl(e.key.keysym.sym);
                if (!key) {
                    break;
                }
                bool down = e.type == SDL_KEYDOWN;
                auto held = std::find(keysHeld_.begin(), keysHeld_.end(), static_cast<int>(*key));
                // Only a change of state passes: a press of a key not yet held, or a release of
                // one that is. So when Return and keypad Enter are both pressed, the second press
                // is dropped, the first release is reported and the second is dropped. It also
                // guarantees that the erase below has a valid iterator.
                if (down == (held != keysHeld_.end())) {
                    break;  // two physical keys map to one (Return and keypad Enter)
                }
                if (down) {
                    keysHeld_.push_back(static_cast<int>(*key));
                } else {
                    keysHeld_.erase(held);
                }
                out.push_back(InputEvent::KeyEvent(*key, down));
                break;
            }
            case SDL_WINDOWEVENT:
                if (e.window.windowID == windowId_) {
                    if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
                        ReportScreenSize(out);
                    } else if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
                        ReleaseEverything(out);
                    }
                    // Minimising and losing the focus can both happen for one user action, so the
                    // handler may be called with false twice in a row.
                    const bool lost = e.window.event == SDL_WINDOWEVENT_FOCUS_LOST ||
                                      e.window.event == SDL_WINDOWEVENT_MINIMIZED;
                    const bool back = e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED ||
                                      e.window.event == SDL_WINDOWEVENT_RESTORED;
                    if (focus_ && (lost || back)) {
                        focus_(back);
                    }
                }
                // Window events are forwarded even when they were used above, and for other
                // windows too. The pointer is to the local event and is valid only during the
                // call.
                if (otherEvents_) {
                    otherEvents_(&e);
                }
                break;
            default:
                if (otherEvents_) {
                    otherEvents_(&e);
                }
                break;
        }
    }
}

}  // namespace engine
