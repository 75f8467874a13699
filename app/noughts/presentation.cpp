#include "app/noughts/presentation.h"

#include <filesystem>
#include <utility>
#include <vector>

#include "platform/core/resources.h"
#include "platform/core/time.h"
#include "platform/core/world.h"
#include "platform/input/input.h"
#include "platform/input/sdl/sdl_input_source.h"
#include "platform/render/frame_rate_label.h"
#include "platform/render/null/null_renderer.h"
#include "platform/render/render_system.h"
#include "platform/render/screen.h"
#include "platform/render/sdl/window_renderer.h"

namespace noughts {

namespace {

// Reads several sources as one, in order: a script and the window it plays in.
class MergedInputSource final : public engine::InputSource {
public:
    explicit MergedInputSource(std::vector<std::unique_ptr<engine::InputSource>> sources)
        : sources_(std::move(sources)) {}

    void Poll(const engine::InputClock& now, std::vector<engine::InputEvent>& out) override {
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
    if (error.size() >= advice.size() &&
        error.compare(error.size() - advice.size(), advice.size(), advice) == 0) {
        error.erase(error.size() - advice.size());
    }
    return error;
}

bool ScreenshotFolderExists(const std::string& path, std::string& error) {
    namespace fs = std::filesystem;
    const fs::path folder = fs::absolute(fs::path(path)).parent_path();
    std::error_code ignored;
    if (fs::is_directory(folder, ignored)) {
        return true;
    }
    error =
        "cannot write the screenshot '" + path + "': there is no folder '" + folder.string() + "'";
    return false;
}

}  // namespace

std::unique_ptr<Presentation> Presentation::Open(const Options& options, std::string& error) {
    if (!options.screenshot.empty() && !ScreenshotFolderExists(options.screenshot, error)) {
        return nullptr;
    }
    std::unique_ptr<Presentation> presentation(new Presentation());
    presentation->screenshot_ = options.screenshot;
    presentation->showFrameRate_ = options.showFrameRate;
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
        if (std::filesystem::exists(own, ignored)) {
            *path = own.string();
        }
    }
    if (options.headless) {
        // No display needed: SDL's offscreen driver draws through EGL.
        window.videoDriver = "offscreen";
        window.hidden = true;
        window.vsync = false;
    }
    engine::WindowRenderer opened = engine::CreateGlRenderer(window);
    if (!opened.renderer) {
        error = options.headless ? "cannot draw the screenshot offscreen: " +
                                       WithoutWindowAdvice(std::move(opened.error))
                                 : std::move(opened.error);
        return nullptr;
    }
    presentation->renderer_ = std::move(opened.renderer);
    presentation->windowId_ = options.headless ? 0 : opened.windowId;
    return presentation;
}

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
    window->SetScreenMapping(
        [](engine::Vec2 pixel) { return engine::Screen::WindowToScreenPoint(pixel); },
        engine::Screen::size());
    if (!scripted) {
        return window;
    }
    std::vector<std::unique_ptr<engine::InputSource>> both;
    both.push_back(std::move(scripted));
    both.push_back(std::move(window));
    return std::make_unique<MergedInputSource>(std::move(both));
}

void Presentation::Attach(engine::World& world) {
    world_ = &world;
    engine::RegisterRenderTypes();
    world.AddSystem<engine::RenderSystem>(std::move(renderer_));
    if (showFrameRate_) {
        frameRate_ = std::make_unique<engine::FrameRateLabel>();
    }
}

bool Presentation::Finish(std::string& error) {
    if (screenshot_.empty()) {
        return true;
    }
    auto* render = world_ ? world_->GetSystem<engine::RenderSystem>() : nullptr;
    if (!render) {
        error = "cannot write the screenshot '" + screenshot_ + "': nothing was drawn";
        return false;
    }
    return render->renderer().SaveScreenshot(screenshot_, error);
}

}  // namespace noughts
