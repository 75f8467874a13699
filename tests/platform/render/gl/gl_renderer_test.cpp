#include "platform/render/gl/gl_renderer.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ostream>
#include <memory>
#include <string>

#include "platform/render/gl/detail/shader.h"
#include "platform/render/sdl/window_renderer.h"
#include "tests/platform/render/gl/virtual_display.h"

namespace engine {
namespace {

// The two ways a run without a real display gets GL: a hidden window on a private X server, and
// SDL's offscreen driver on EGL. Both use Mesa's software rasterizer.
enum class Surface { HiddenWindowOnXvfb, OffscreenEgl };

const char* Name(Surface surface) {
    return surface == Surface::HiddenWindowOnXvfb ? "HiddenWindowOnXvfb" : "OffscreenEgl";
}
void PrintTo(Surface surface, std::ostream* out) { *out << Name(surface); }
std::string SurfaceName(const ::testing::TestParamInfo<Surface>& info) { return Name(info.param); }

class GlRendererTest : public ::testing::TestWithParam<Surface> {
protected:
    void SetUp() override {
        setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
        options_.width = 270;
        options_.height = 480;
        options_.hidden = true;
        options_.vsync = false;
        if (GetParam() == Surface::HiddenWindowOnXvfb) {
            std::string why;
            display_ = testing::VirtualDisplay::Start(why);
            if (!display_) {
                GTEST_SKIP() << "no virtual display: " << why;
            }
            options_.videoDriver = "x11";
        } else {
            options_.videoDriver = "offscreen";
        }
    }

    // A renderer; empty after a skip when this machine cannot make a window or GL context of the
    // kind asked for, and after a failure when the renderer's own setup fails.
    std::unique_ptr<Renderer> Open() {
        RendererResult result = CreateGlRenderer(options_);
        if (!result.renderer) {
            const bool noGl = result.error.find("cannot open a window") != std::string::npos ||
                              result.error.find("cannot make an OpenGL") != std::string::npos;
            if (noGl) {
                skipped_ = "no GL here: " + result.error;
            } else {
                ADD_FAILURE() << result.error;
            }
        }
        return std::move(result.renderer);
    }

    std::string skipped_;

    WindowOptions options_;
    std::unique_ptr<testing::VirtualDisplay> display_;
};

TEST_P(GlRendererTest, SetupFailuresNameWhatFailed) {
    if (!Open() && !skipped_.empty()) {
        GTEST_SKIP() << skipped_;
    }
    struct Case {
        const char* what;
        void (*change)(WindowOptions&);
        const char* expected;
    };
    const Case cases[] = {
        {"unknown video driver", [](WindowOptions& o) { o.videoDriver = "no-such-driver"; }, "no-such-driver"},
        {"missing font", [](WindowOptions& o) { o.gl.fontPath = "/nonexistent/Missing.ttf"; }, "/nonexistent/Missing.ttf"},
        {"missing bold font", [](WindowOptions& o) { o.gl.boldFontPath = "/nonexistent/Bold.ttf"; },
         "/nonexistent/Bold.ttf"},
        {"not a font", [](WindowOptions& o) { o.gl.fontPath = NOUGHTS_SOURCE_DIR "/CMakeLists.txt"; }, "not a font"},
        {"empty window", [](WindowOptions& o) { o.width = 0; }, "0x480"},
    };
    for (const Case& c : cases) {
        WindowOptions options = options_;
        c.change(options);
        RendererResult result = CreateGlRenderer(options);
        EXPECT_EQ(result.renderer, nullptr) << c.what;
        EXPECT_NE(result.error.find(c.expected), std::string::npos) << c.what << ": " << result.error;
    }
}

TEST_P(GlRendererTest, ShaderCompileFailureNamesProgramStageAndLog) {
    std::unique_ptr<Renderer> renderer = Open();
    if (!skipped_.empty()) {
        GTEST_SKIP() << skipped_;
    }
    ASSERT_NE(renderer, nullptr);
    const char* good = "#version 330 core\nout vec4 c; void main() { c = vec4(1.0); }\n";
    const char* bad = "#version 330 core\nvoid main() { gl_Position = undefinedThing; }\n";
    std::string error;
    EXPECT_EQ(gl::CompileProgram("board", bad, good, error), 0u);
    EXPECT_NE(error.find("board"), std::string::npos) << error;
    EXPECT_NE(error.find("vertex"), std::string::npos) << error;
    EXPECT_NE(error.find("undefinedThing"), std::string::npos) << error;
}

INSTANTIATE_TEST_SUITE_P(Surfaces, GlRendererTest,
                         ::testing::Values(Surface::HiddenWindowOnXvfb, Surface::OffscreenEgl), SurfaceName);

}  // namespace
}  // namespace engine
