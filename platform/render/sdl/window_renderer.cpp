/*
 * Opens an SDL window with an OpenGL context and hands both, as a GlSurface, to the GL renderer
 * drawn on it. CreateGlRenderer opens the surface, notes the window's id and then moves the
 * surface into the renderer. From then on the free functions reach the window by that id alone,
 * looking it up on each call, so they hold no pointer that could outlive it.
 */
#include "platform/render/sdl/window_renderer.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#include <SDL.h>

namespace engine {

namespace {

constexpr const char* kNoDisplayAdvice = "; without a display run with --headless";

// A variable that is set but empty counts as not set.
bool EnvironmentSet(const char* name) {
    const char* value = std::getenv(name);
    return value && *value;
}

// For a window a player is to see, SDL is steered to the display that the session names:
// otherwise it falls back to its offscreen driver, and the game would run where nobody sees it
// (or libwayland prints its own complaints first). Empty when the session names no display.
std::string SessionVideoDriver() {
    const bool x11 = EnvironmentSet("DISPLAY");
    const bool wayland = EnvironmentSet("WAYLAND_DISPLAY");
    // SDL tries a comma-separated list in order, so x11 comes first and wayland is the fallback.
    if (x11 && wayland) {
        return "x11,wayland";
    }
    return x11 ? "x11" : wayland ? "wayland" : "";
}

// Owns the video subsystem, the window and the context, which Open acquires in that order. Each
// member stays null or false until its step succeeds, so the destructor can undo an Open that
// failed halfway. It releases in reverse, as the context needs its window and both need the video
// subsystem.
class SdlGlSurface : public GlSurface {
public:
    ~SdlGlSurface() override {
        if (context_) {
            SDL_GL_DeleteContext(context_);
        }
        if (window_) {
            SDL_DestroyWindow(window_);
        }
        if (videoStarted_) {
            SDL_QuitSubSystem(SDL_INIT_VIDEO);
        }
    }

    Result<> Open(const WindowOptions& options) {
        if (options.width <= 0 || options.height <= 0) {
            return Failure{"cannot open a window of " + std::to_string(options.width) + "x" +
                           std::to_string(options.height)};
        }
        // A driver named by the caller, or by the user in SDL_VIDEODRIVER, is taken as it is.
        std::string driver = options.videoDriver;
        // When only SDL_VIDEODRIVER is set, driver stays empty, no hint is given below and SDL
        // reads the variable itself.
        const bool chosen = !driver.empty() || EnvironmentSet("SDL_VIDEODRIVER");
        if (!chosen) {
            driver = SessionVideoDriver();
            if (driver.empty()) {
                return Failure{std::string("cannot open a window: no display (neither DISPLAY nor "
                                           "WAYLAND_DISPLAY is set)") +
                               kNoDisplayAdvice};
            }
        }
        if (!driver.empty()) {
            // SDL reads this hint while the video subsystem starts, so it has to be set before the
            // call below.
            SDL_SetHint(SDL_HINT_VIDEODRIVER, driver.c_str());
        }
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
            return Failure{"cannot open a window: no display or video driver (" +
                           std::string(SDL_GetError()) + ")" + kNoDisplayAdvice};
        }
        // Set only after a successful start, so that the destructor's quit matches an init that
        // took place.
        videoStarted_ = true;
        // SDL applies these attributes when it creates the window and the context, so they must be
        // set before either.
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
        SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
        SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
        // With high DPI allowed, the drawable can have more pixels than the window has points;
        // pixelSize reports the pixels.
        Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
        flags |= options.resizable ? SDL_WINDOW_RESIZABLE : 0;
        flags |= options.hidden ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN;
        window_ = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED,
                                   SDL_WINDOWPOS_CENTERED, options.width, options.height, flags);
        if (!window_) {
            return Failure{"cannot open a window with OpenGL (" + std::string(SDL_GetError()) +
                           ")"};
        }
        SetIcon();
        if (options.fullscreen) {
            SDL_SetWindowFullscreen(window_, SDL_WINDOW_FULLSCREEN_DESKTOP);
        }
        context_ = SDL_GL_CreateContext(window_);
        if (!context_) {
            return Failure{"cannot make an OpenGL 3.3 core context (" +
                           std::string(SDL_GetError()) + ")"};
        }
        // The swap interval applies to the current context, which SDL_GL_CreateContext has just
        // made current, so this cannot move up.
        SDL_GL_SetSwapInterval(options.vsync ? 1 : 0);
        return {};
    }

    Vec2 pixelSize() const override {
        int width = 0, height = 0;
        SDL_GL_GetDrawableSize(window_, &width, &height);
        return {float(width), float(height)};
    }

    std::uint32_t windowId() const { return SDL_GetWindowID(window_); }

    void Present() override { SDL_GL_SwapWindow(window_); }

private:
    // The game's icon, drawn here rather than shipped: a ball's white disc on the pitch's green,
    // with the nought and the cross of the board on it.
    void SetIcon() {
        // Each pixel's colour is worked out on its own, and later tests overwrite earlier ones:
        // rim, ball, then the two marks.
        constexpr int kSize = 64;
        std::vector<std::uint32_t> pixels(kSize * kSize);
        for (int y = 0; y < kSize; ++y) {
            for (int x = 0; x < kSize; ++x) {
                // Pixel centres mapped to -1..1, so the icon is symmetric: x = 0 gives about -0.98
                // and x = 63 about 0.98. The radii and offsets below are in these units.
                const float u = (float(x) + 0.5f) / kSize * 2 - 1;
                const float v = (float(y) + 0.5f) / kSize * 2 - 1;
                const float r = std::sqrt(u * u + v * v);
                std::uint32_t colour = 0;  // clear outside the disc
                if (r < 1.0f)
                    colour = 0xff2e7d32;  // green rim
                if (r < 0.82f)
                    colour = 0xfff5f5f5;            // the ball
                // Shifting u by 0.3 puts the ring's centre at u = -0.3; the ring covers distances
                // from 0.16 to 0.3 around it.
                const float ou = u + 0.3f, ov = v;  // the nought on the left
                const float ring = std::sqrt(ou * ou + ov * ov);
                if (r < 0.82f && ring > 0.16f && ring < 0.3f)
                    colour = 0xff1e88e5;
                // Centred at u = 0.32. The two diagonals are the bands where xu is close to v or
                // to -v, and the 0.26 box cuts off their ends.
                const float xu = u - 0.32f;  // the cross on the right
                if (r < 0.82f && std::abs(xu) < 0.26f && std::abs(v) < 0.26f &&
                    (std::abs(xu - v) < 0.09f || std::abs(xu + v) < 0.09f))
                    colour = 0xffe53935;
                pixels[std::size_t(y * kSize + x)] = colour;
            }
        }
        // The surface uses the pixels in place without copying them, so the vector has to outlive
        // it; it is freed below, before the vector goes. A row is kSize * 4 = 256 bytes.
        SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormatFrom(pixels.data(), kSize, kSize, 32,
                                                               kSize * 4, SDL_PIXELFORMAT_ARGB8888);
        // Without a surface the window merely keeps its default icon; opening goes on.
        if (icon != nullptr) {
            SDL_SetWindowIcon(window_, icon);
            SDL_FreeSurface(icon);
        }
    }

    bool videoStarted_ = false;
    SDL_Window* window_ = nullptr;
    SDL_GLContext context_ = nullptr;
};

}  // namespace

bool WindowFullscreen(std::uint32_t windowId) {
    SDL_Window* window = SDL_GetWindowFromID(windowId);
    // SDL_WINDOW_FULLSCREEN is one of the bits of SDL_WINDOW_FULLSCREEN_DESKTOP, so this test
    // recognises both kinds of fullscreen.
    return window != nullptr && (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN) != 0;
}

void SetWindowFullscreen(std::uint32_t windowId, bool on) {
    if (SDL_Window* window = SDL_GetWindowFromID(windowId)) {
        // Flags of 0 return the window to windowed mode.
        SDL_SetWindowFullscreen(window, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    }
}

Vec2 WindowSize(std::uint32_t windowId) {
    // These zeros are the answer for an id that SDL does not know.
    int width = 0, height = 0;
    if (SDL_Window* window = SDL_GetWindowFromID(windowId)) {
        SDL_GetWindowSize(window, &width, &height);
    }
    return {float(width), float(height)};
}

Result<WindowRenderer> CreateGlRenderer(const WindowOptions& options) {
    auto surface = std::make_unique<SdlGlSurface>();
    // On failure the unique_ptr destroys the surface, which closes whatever Open had got as far as
    // making.
    if (const Result<> opened = surface->Open(options); !opened) {
        return Failure{opened.error()};
    }
    // Read before the move below, after which surface is null.
    const std::uint32_t windowId = surface->windowId();
    Result<std::unique_ptr<Renderer>> gl = CreateGlRendererOn(std::move(surface), options.gl);
    if (!gl) {
        return Failure{gl.error()};
    }
    return WindowRenderer{*std::move(gl), windowId};
}

}  // namespace engine
