/*
 * Sets up how a run is drawn, timed and controlled: on the null renderer, offscreen, or in a
 * window. Open chooses the renderer and notes what the later steps need; RunGame then calls
 * MakeClock, Input and Attach before the first frame, and Finish after the last. Attach gives the
 * renderer away to the world, so Finish reaches it through the world and must run while that still
 * exists. A player's window also reads its size and fullscreen switch from the settings store and
 * writes them back.
 */
#include "app/noughts/presentation.h"

#include <filesystem>
#include <utility>
#include <vector>

#include "platform/core/log.h"
#include "platform/core/resources.h"
#include "platform/core/time.h"
#include "platform/core/world.h"
#include "platform/input/input.h"
#include "platform/input/sdl/sdl_input_source.h"
#include "platform/render/display.h"
#include "platform/render/frame_rate_label.h"
#include "platform/render/null/null_renderer.h"
#include "platform/render/render_system.h"
#include "platform/render/screen.h"
#include "platform/render/sdl/window_renderer.h"
#include "platform/storage/settings_store.h"

#include "game/frame/menus/menus.h"

namespace noughts {

namespace {

// Reads several sources as one, in order: a script and the window it plays in.
class MergedInputSource final : public engine::InputSource {
public:
    explicit MergedInputSource(std::vector<std::unique_ptr<engine::InputSource>> sources)
        : sources_(std::move(sources)) {}

    void Poll(const engine::InputClock& now, std::vector<engine::InputEvent>& out) override {
        // The sources fill the same list in the order they were given; Input puts the script ahead
        // of the window.
        for (const auto& source : sources_) {
            source->Poll(now, out);
        }
    }

private:
    std::vector<std::unique_ptr<engine::InputSource>> sources_;
};

// The window renderer ends its "no display" message with advice for a player; a headless run
// needs none.
std::string WithoutWindowAdvice(std::string error) {
    const std::string advice = "; without a display run with --headless";
    // The length is tested first because the subtraction is unsigned and would wrap for a shorter
    // message. The advice has to match the renderer's wording exactly, or the message stays as it
    // is.
    if (error.size() >= advice.size() &&
        error.compare(error.size() - advice.size(), advice.size(), advice) == 0) {
        error.erase(error.size() - advice.size());
    }
    return error;
}

engine::Result<> ScreenshotFolderExists(const std::string& path) {
    namespace fs = std::filesystem;
    // Made absolute first because a bare name such as shot.png has an empty parent path; this way
    // its folder is the current directory.
    const fs::path folder = fs::absolute(fs::path(path)).parent_path();
    std::error_code ignored;
    if (fs::is_directory(folder, ignored)) {
        return {};
    }
    return engine::Failure{"cannot write the screenshot '" + path + "': there is no folder '" +
                           folder.string() + "'"};
}

// The settings-store keys of a player's window, kept from one run to the next.
constexpr std::string_view kWindowWidthKey = "WindowWidth";
constexpr std::string_view kWindowHeightKey = "WindowHeight";
constexpr std::string_view kFullscreenKey = "WindowFullscreen";
constexpr int kSmallestWindow = 200;
constexpr int kLargestWindow = 16384;

bool WindowSizeGiven(const Options& options) {
    // The raw arguments are searched because the parsed size cannot tell: 540x960 may be the
    // default or typed by the user. Both spellings count, with a space or with an equals sign.
    for (const std::string& argument : options.given) {
        if (argument == "--window-size" || argument.rfind("--window-size=", 0) == 0) {
            return true;
        }
    }
    return false;
}

// The stored size when both sides are there and sensible; a value out of range is ignored with a
// warning and the default size is used.
void RestoreWindow(engine::WindowOptions& window) {
    engine::storage::SettingsStore& settings = engine::storage::Settings();
    const int width = settings.GetInt(kWindowWidthKey, 0);
    const int height = settings.GetInt(kWindowHeightKey, 0);
    const auto sensible = [](int side) {
        return side >= kSmallestWindow && side <= kLargestWindow;
    };
    // Two zeros mean that no size was stored, which is no cause for a warning. A single zero is:
    // 800 and 0 warn and leave `window` at the size it came with.
    if (width != 0 || height != 0) {
        if (sensible(width) && sensible(height)) {
            window.width = width;
            window.height = height;
        } else {
            engine::Log::Warning(
                "the stored window size " + std::to_string(width) + "x" + std::to_string(height) +
                " is out of range (" + std::to_string(kSmallestWindow) + " to " +
                std::to_string(kLargestWindow) + "); using " + std::to_string(window.width) + "x" +
                std::to_string(window.height));
        }
    }
    const int fullscreen = settings.GetInt(kFullscreenKey, 0);
    if (fullscreen == 0 || fullscreen == 1) {
        window.fullscreen = fullscreen == 1;
    } else {
        engine::Log::Warning("the stored fullscreen switch " + std::to_string(fullscreen) +
                             " is neither 0 nor 1; the window opens as a window");
    }
}

}  // namespace

engine::Result<std::unique_ptr<Presentation>> Presentation::Open(const Options& options) {
    if (!options.screenshot.empty()) {
        // Checked before a window opens, so that a mistyped folder does not come to light after
        // the whole session has been played.
        if (const engine::Result<> folder = ScreenshotFolderExists(options.screenshot); !folder) {
            return engine::Failure{folder.error()};
        }
    }
    std::unique_ptr<Presentation> presentation(new Presentation());
    presentation->screenshot_ = options.screenshot;
    presentation->showFrameRate_ = options.showFrameRate;
    // Scripted and recorded sessions take the fixed clock even in a window, so that a replay steps
    // through time as its recording did.
    presentation->scriptedClock_ =
        options.headless || !options.script.empty() || !options.record.empty();
    if (options.headless && options.screenshot.empty()) {
        presentation->renderer_ =
            std::make_unique<engine::NullRenderer>(engine::NullRenderer::Frames::None);
        return presentation;
    }

    engine::WindowOptions window;
    window.width = options.windowWidth;
    window.height = options.windowHeight;
    // Sprites and the game's own fonts come from the resources folder the run uses.
    window.gl.spriteFolder = engine::Resources::root() + "/sprites";
    window.gl.meshFolder = engine::Resources::root() + "/meshes";
    for (const auto& [file, path] : {std::pair{"DejaVuSans.ttf", &window.gl.fontPath},
                                     std::pair{"DejaVuSans-Bold.ttf", &window.gl.boldFontPath}}) {
        const std::filesystem::path own =
            std::filesystem::path(engine::Resources::root()) / "fonts" / file;
        std::error_code ignored;
        // When the resources folder has no such font, the path already in `window` stays. The
        // error code keeps a folder that cannot be read from throwing.
        if (std::filesystem::exists(own, ignored)) {
            *path = own.string();
        }
    }
    // A session that is recorded but not scripted still counts as a player's window here.
    const bool playersWindow = !options.headless && options.script.empty();
    // A size on the command line skips the whole restore, the stored fullscreen switch included.
    // Finish may still store the new size at the end.
    if (playersWindow && !WindowSizeGiven(options)) {
        RestoreWindow(window);
    }
    if (options.headless) {
        // No display needed: SDL's offscreen driver draws through EGL.
        window.videoDriver = "offscreen";
        window.hidden = true;
        window.vsync = false;
    }
    engine::Result<engine::WindowRenderer> opened = engine::CreateGlRenderer(window);
    if (!opened) {
        return engine::Failure{options.headless ? "cannot draw the screenshot offscreen: " +
                                                      WithoutWindowAdvice(opened.error())
                                                : opened.error()};
    }
    presentation->renderer_ = std::move(opened->renderer);
    // The offscreen surface has an id too, but a headless run keeps 0, which SDL gives to no
    // window.
    presentation->windowId_ = options.headless ? 0 : opened->windowId;
    presentation->keepsWindow_ = playersWindow;
    return presentation;
}

// Defined here, where the included headers complete the types that the unique_ptr members delete.
Presentation::~Presentation() = default;

std::unique_ptr<engine::Clock> Presentation::MakeClock() const {
    if (scriptedClock_) {
        return std::make_unique<engine::HeadlessClock>();
    }
    return std::make_unique<engine::RealClock>();
}

std::unique_ptr<engine::InputSource> Presentation::Input(
    std::unique_ptr<engine::InputSource> scripted) {
    if (!hasWindow()) {
        return scripted;
    }
    auto window = std::make_unique<engine::SdlInputSource>(windowId_);
    // A window in the background or minimised pauses the match (the pause popup stops its clock).
    window->SetFocusHandler([](bool focused) {
        if (!focused) {
            Corvane::Menus::Pause();
        }
    });
    window->SetScreenMapping(
        [](engine::Vec2 pixel) { return engine::Screen::WindowToScreenPoint(pixel); },
        engine::Screen::size());
    if (!scripted) {
        return window;
    }
    // Filled by push_back because an initializer list would have to copy the unique_ptrs.
    std::vector<std::unique_ptr<engine::InputSource>> both;
    both.push_back(std::move(scripted));
    both.push_back(std::move(window));
    return std::make_unique<MergedInputSource>(std::move(both));
}

void Presentation::Attach(engine::World& world) {
    world_ = &world;
    engine::RegisterRenderTypes();
    // The world owns the renderer from here on and `renderer_` is left null, so Attach can be
    // called once per Presentation.
    world.AddSystem<engine::RenderSystem>(std::move(renderer_));
    if (hasWindow()) {
        // The callbacks capture copies instead of `this`, so they do not depend on the
        // Presentation staying alive.
        const std::uint32_t id = windowId_;
        const bool keep = keepsWindow_;
        engine::Display::Install({[id] { return engine::WindowFullscreen(id); },
                                  [id, keep](bool on) {
                                      engine::SetWindowFullscreen(id, on);
                                      // A scripted window can switch to fullscreen without
                                      // changing what the player's next window does.
                                      if (keep) {
                                          engine::storage::Settings().SetInt(kFullscreenKey,
                                                                             on ? 1 : 0);
                                      }
                                  }});
    }
    if (showFrameRate_) {
        frameRate_ = std::make_unique<engine::FrameRateLabel>();
    }
}

engine::Result<> Presentation::Finish() {
    // A player's window opens next time as it was left (its size as a window).
    if (keepsWindow_ && hasWindow() && !engine::WindowFullscreen(windowId_)) {
        // Reached just when the window is not fullscreen; otherwise the screen's size would
        // replace the size last kept for the window.
        const engine::Vec2 size = engine::WindowSize(windowId_);
        // RestoreWindow would refuse a smaller side with a warning on the next run, so 150x600 is
        // not stored and the earlier size stays.
        if (size.x >= kSmallestWindow && size.y >= kSmallestWindow) {
            engine::storage::Settings().SetInt(kWindowWidthKey, int(size.x));
            engine::storage::Settings().SetInt(kWindowHeightKey, int(size.y));
        }
    }
    if (screenshot_.empty()) {
        return {};
    }
    // `world_` is null until Attach has run, and a world without a render system has no picture to
    // save either.
    auto* render = world_ ? world_->GetSystem<engine::RenderSystem>() : nullptr;
    if (!render) {
        return engine::Failure{"cannot write the screenshot '" + screenshot_ +
                               "': nothing was drawn"};
    }
    return render->renderer().SaveScreenshot(screenshot_);
}

}  // namespace noughts
