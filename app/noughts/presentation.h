// What a run of the game shows and where its pointer comes from: a window with the mouse as the
// touch (the default), an offscreen GL context for the screenshot of a headless run, or nothing.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/base/error.h"

#include "app/noughts/options.h"

namespace engine {
class Clock;
class FrameRateLabel;
class InputSource;
class Renderer;
class World;
}  // namespace engine

namespace noughts {

class Presentation {
public:
    // Opens the window, or the offscreen context that a headless run with --screenshot needs.
    // The failure is one line naming what failed (no display, no GL 3.3 context, a missing font, a
    // shader that does not compile, a screenshot folder that does not exist).
    static engine::Result<std::unique_ptr<Presentation>> Open(const Options& options);
    ~Presentation();
    Presentation(const Presentation&) = delete;
    Presentation& operator=(const Presentation&) = delete;

    bool hasWindow() const { return windowId_ != 0; }

    // The clock for the world: the wall clock in a window that a player drives, the fixed 1/60 s
    // clock for a headless run or a script, so that those play out the same on every machine (in
    // a window, too, as fast as it draws).
    std::unique_ptr<engine::Clock> MakeClock() const;

    // The source for the world's InputSystem. In a window: the mouse (press, drag and release as
    // the one touch) and the keys, with positions mapped through the letterbox; given a scripted
    // source as well, both are read, the script first, so the window still answers (closing it
    // quits). Headless: `scripted` itself, which may be null.
    std::unique_ptr<engine::InputSource> Input(std::unique_ptr<engine::InputSource> scripted);

    // Registers the render component types for scene files, adds the RenderSystem drawing with this
    // presentation's renderer (the world owns it from then on) and the frame-rate label when asked
    // for. Once per run, before scenes load.
    void Attach(engine::World& world);

    // At the end of the run: writes the screenshot of the last frame when one was asked for. The
    // failure names the file.
    engine::Result<> Finish();

private:
    Presentation() = default;

    std::string screenshot_;
    bool showFrameRate_ = false;
    bool scriptedClock_ = false;
    bool keepsWindow_ = false;  // a player's window: its size and fullscreen are stored
    std::uint32_t windowId_ = 0;
    std::unique_ptr<engine::Renderer> renderer_;  // until Attach hands it to the world
    engine::World* world_ = nullptr;
    std::unique_ptr<engine::FrameRateLabel> frameRate_;
};

}  // namespace noughts
