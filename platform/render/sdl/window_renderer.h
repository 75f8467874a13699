#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/render/gl/gl_renderer.h"
#include "platform/render/renderer.h"

namespace engine {

struct WindowOptions {
    std::string title = "Noughts & Shots";
    int width = 540;
    int height = 960;
    bool resizable = true;
    // A window that is never shown: frames are still drawn and can be captured (screenshots in a
    // run under a virtual display).
    bool hidden = false;
    bool vsync = true;
    // Fills the screen at the desktop's resolution from the start.
    bool fullscreen = false;
    // SDL's video driver; empty lets SDL choose (x11 or wayland). "offscreen" needs no display at
    // all: it draws through EGL, e.g. on Mesa's software rasterizer.
    std::string videoDriver;
    GlOptions gl;
};

struct WindowRenderer {
    std::unique_ptr<Renderer> renderer;
    std::uint32_t windowId = 0;  // SDL's id of the window, for the SDL input source
};

// Opens an SDL window with an OpenGL 3.3 core context and returns the GL renderer drawing in it.
// The failure says what failed (no display, no such video driver, no GL 3.3 context, a missing
// font, a shader that does not compile), worded for the game to print before it exits. The window
// closes with the renderer. Window events (closing, resizing, input) are read by whoever polls
// SDL's events; the renderer follows the window's size on every frame and keeps Screen's window
// size (in framebuffer pixels) up to date.
Result<WindowRenderer> CreateGlRenderer(const WindowOptions& options);

// The window's fullscreen state (at the desktop's resolution, without a mode change) and its size
// in points; an unknown id reads not fullscreen and 0 x 0, and changes nothing.
bool WindowFullscreen(std::uint32_t windowId);
void SetWindowFullscreen(std::uint32_t windowId, bool on);
Vec2 WindowSize(std::uint32_t windowId);

}  // namespace engine
