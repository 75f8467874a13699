/*
 * Renders real frames through OpenGL and judges them by the pixels that come back, on two kinds of
 * surface. The fixture prepares window options, a test adjusts them and then calls Open, because
 * the options are handed over when the renderer is created. Frames reach the renderer either from
 * a world with a RenderSystem or as a RenderFrame drawn directly. Capture returns the image, and
 * expected positions are carried from world or screen space to window pixels through the camera
 * and Letterbox. Where no window or GL context can be had, tests skip instead of failing.
 */
#include "platform/render/gl/gl_renderer.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>

#include "platform/core/log.h"
#include "platform/core/statics.h"
#include "platform/core/world.h"
#include "platform/render/camera.h"
#include "platform/render/frame_sources.h"
#include "platform/render/gl/detail/shader.h"
#include "platform/render/light.h"
#include "platform/render/line_renderer.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/png/png_file.h"
#include "platform/render/render_system.h"
#include "platform/render/sdl/window_renderer.h"

#include "tests/support/display/virtual_display.h"

namespace engine {
namespace {

// The two ways a run without a real display gets GL: a hidden window on a private X server, and
// SDL's offscreen driver on EGL. Both use Mesa's software rasterizer.
enum class Surface { HiddenWindowOnXvfb, OffscreenEgl };

// These names become test name suffixes and parts of folder names, so they must stay unique and
// contain nothing but letters, digits and underscores.
const char* Name(Surface surface) {
    return surface == Surface::HiddenWindowOnXvfb ? "HiddenWindowOnXvfb" : "OffscreenEgl";
}
void PrintTo(Surface surface, std::ostream* out) {
    *out << Name(surface);
}
std::string SurfaceName(const ::testing::TestParamInfo<Surface>& info) {
    return Name(info.param);
}

class GlRendererTest : public ::testing::TestWithParam<Surface> {
protected:
    // 270 x 480 has the 9:16 shape of the 1080 x 1920 screen, at a quarter of its size, so no bars
    // appear unless a test changes the options.
    void SetUp() override {
        // Mesa reads this when a context is made, so it is set before any renderer opens; the last
        // argument replaces a value already in the environment.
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
        Result<WindowRenderer> result = CreateGlRenderer(options_);
        if (!result) {
            const std::string& error = result.error();
            // These two message fragments tell a machine without GL from a broken renderer.
            // Rewording them in the renderer's errors would turn such skips into failures.
            const bool noGl = error.find("cannot open a window") != std::string::npos ||
                              error.find("cannot make an OpenGL") != std::string::npos;
            if (noGl) {
                // GTEST_SKIP returns without a value, so it cannot be used in this function; the
                // reason is stored and the test itself skips on it. Tests must look at skipped_
                // before they assert on the pointer.
                skipped_ = "no GL here: " + error;
            } else {
                ADD_FAILURE() << error;
            }
            return nullptr;
        }
        EXPECT_NE(result->windowId, 0u) << "the input source needs the window's id";
        return std::move(result->renderer);
    }

    std::string skipped_;

    WindowOptions options_;
    // Owned by the fixture, which outlives the locals of a test body, so a renderer opened there
    // is destroyed before the display.
    std::unique_ptr<testing::VirtualDisplay> display_;
};

TEST_P(GlRendererTest, SetupFailuresNameWhatFailed) {
    // Opening once with good options keeps a machine without GL from failing the cases below for
    // an unrelated reason. The renderer is a temporary and is gone before the first case starts.
    if (!Open() && !skipped_.empty()) {
        GTEST_SKIP() << skipped_;
    }
    struct Case {
        const char* what;
        void (*change)(WindowOptions&);
        const char* expected;
    };
    // The expected text is the detail that identifies the culprit: with width 0 and the fixture's
    // height of 480, the error has to contain 0x480. The "not a font" case points at a file that
    // exists but holds something else.
    const Case cases[] = {
        {"unknown video driver", [](WindowOptions& o) { o.videoDriver = "no-such-driver"; },
         "no-such-driver"},
        {"missing font", [](WindowOptions& o) { o.gl.fontPath = "/nonexistent/Missing.ttf"; },
         "/nonexistent/Missing.ttf"},
        {"missing bold font", [](WindowOptions& o) { o.gl.boldFontPath = "/nonexistent/Bold.ttf"; },
         "/nonexistent/Bold.ttf"},
        {"not a font",
         [](WindowOptions& o) { o.gl.fontPath = NOUGHTS_SOURCE_DIR "/CMakeLists.txt"; },
         "not a font"},
        {"empty window", [](WindowOptions& o) { o.width = 0; }, "0x480"},
    };
    for (const Case& c : cases) {
        WindowOptions options = options_;
        c.change(options);
        const Result<WindowRenderer> result = CreateGlRenderer(options);
        EXPECT_FALSE(result) << c.what;
        EXPECT_NE(result.error().find(c.expected), std::string::npos)
            << c.what << ": " << result.error();
    }
}

TEST_P(GlRendererTest, ShaderCompileFailureNamesProgramStageAndLog) {
    // Not used directly, but kept alive because compiling a shader needs the current GL context
    // that opening it made.
    std::unique_ptr<Renderer> renderer = Open();
    if (!skipped_.empty()) {
        GTEST_SKIP() << skipped_;
    }
    ASSERT_NE(renderer, nullptr);
    const char* good = "#version 330 core\nout vec4 c; void main() { c = vec4(1.0); }\n";
    const char* bad = "#version 330 core\nvoid main() { gl_Position = undefinedThing; }\n";
    // The broken source goes in as the vertex shader beside a valid fragment shader, so the error
    // must blame the vertex stage.
    const Result<unsigned int> compiled = gl::CompileProgram("board", bad, good);
    EXPECT_FALSE(compiled);
    const std::string& error = compiled.error();
    EXPECT_NE(error.find("board"), std::string::npos) << error;
    EXPECT_NE(error.find("vertex"), std::string::npos) << error;
    EXPECT_NE(error.find("undefinedThing"), std::string::npos) << error;
}

struct Rgb {
    float r, g, b;
};

// The mean colour of the 5x5 pixels around (x, y), in 0..255.
Rgb Around(const Image& image, int x, int y) {
    Rgb sum{0, 0, 0};
    int n = 0;
    for (int dy = -2; dy <= 2; ++dy) {
        for (int dx = -2; dx <= 2; ++dx) {
            // Clamping repeats border pixels instead of leaving the image: at x = 0 the offsets
            // -2, -1 and 0 read column 0, and the mean still has 25 samples.
            const int px = std::clamp(x + dx, 0, image.width - 1);
            const int py = std::clamp(y + dy, 0, image.height - 1);
            const Image::Pixel p = image.At(px, py);
            sum = {sum.r + p.r, sum.g + p.g, sum.b + p.b};
            ++n;
        }
    }
    return {sum.r / float(n), sum.g / float(n), sum.b / float(n)};
}

std::string Describe(Rgb c) {
    return "(" + std::to_string(int(c.r)) + ", " + std::to_string(int(c.g)) + ", " +
           std::to_string(int(c.b)) + ")";
}

// Lit shapes vary in shade; what must hold is which channel leads, and by how much.
bool Mostly(Rgb c, char channel) {
    const float lead = channel == 'r' ? c.r : channel == 'g' ? c.g : c.b;
    const float others = channel == 'r'   ? std::max(c.g, c.b)
                         : channel == 'g' ? std::max(c.r, c.b)
                                          : std::max(c.r, c.g);
    // The ratio ignores brightness, so the floor of 60 keeps near-black noise out. For 'r', (180,
    // 60, 20) passes since 180 > 150, while (120, 60, 20) fails against the same 150.
    return lead > 60 && lead > 2.5f * others;
}

bool Near(Rgb c, Rgb expected, float tolerance) {
    return std::abs(c.r - expected.r) <= tolerance && std::abs(c.g - expected.g) <= tolerance &&
           std::abs(c.b - expected.b) <= tolerance;
}

TEST_P(GlRendererTest, DrawsTheSceneWhereTheCameraPutsIt) {
    options_.width = 360;  // wider than portrait: bars on the left and right
    options_.height = 400;
    std::unique_ptr<Renderer> backend = Open();
    if (!skipped_.empty()) {
        GTEST_SKIP() << skipped_;
    }
    ASSERT_NE(backend, nullptr);
    Statics::ResetAll();
    LogCapture log;
    World world;
    RenderSystem& system = world.AddSystem<RenderSystem>(std::move(backend));

    SceneObject& eye = world.CreateObject("Main Camera");
    eye.transform().SetPosition({0, 4, -8});
    eye.transform().LookAt({0, 0, 0});
    Camera& camera = eye.AddComponent<Camera>();
    camera.backgroundColor = Color(0.1f, 0.1f, 0.4f, 1);
    auto addMesh = [&](Shape shape, Vec3 position, Vec3 scale, Color color) {
        MeshRenderer& mesh = world.CreateObject("Shape").AddComponent<MeshRenderer>();
        mesh.shape = shape;
        mesh.color = color;
        mesh.transform().SetPosition(position);
        mesh.transform().SetLocalScale(scale);
        return &mesh;
    };
    addMesh(Shape::Plane, {0, 0, 0}, {0.3f, 1, 0.3f}, Color(0, 0.8f, 0, 1));
    addMesh(Shape::Box, {-1.5f, 0.5f, 0}, {1, 1, 1}, Color(1, 0, 0, 1));
    addMesh(Shape::Sphere, {1.5f, 0.5f, 0}, {1, 1, 1}, Color(0, 0, 1, 1));
    addMesh(Shape::Capsule, {0, 1, 1.5f}, {1, 1, 1}, Color(1, 1, 0, 1))->SetEnabled(false);
    LineRenderer& line = world.CreateObject("Arc").AddComponent<LineRenderer>();
    const Vec3 lineStart{-2, 2.5f, 0}, lineEnd{2, 2.5f, 0};
    line.SetPositions(std::vector<Vec3>{lineStart, {0, 2.5f, 0}, lineEnd});
    line.width = 0.2f;
    line.dotted = true;

    const Rect panel{0, 1600, 1080, 320};
    const Rect sprite{780, 100, 200, 200};
    // The source runs during RunFrames. The panel is pushed before its text so that the glyphs lie
    // on top.
    FrameSources::Add(0, [&](RenderFrame& frame) {
        frame.overlay.push_back(OverlayItem::Quad(panel, Color(0, 0, 0, 0.5f)));
        frame.overlay.push_back(OverlayItem::Text("LEVEL 3", panel, 150, Color(1, 1, 1, 1),
                                                  HorizontalAlign::Center, VerticalAlign::Middle));
        frame.overlay.push_back(OverlayItem::Quad(sprite, Color(1, 1, 1, 1), "no/such/sprite"));
    });

    // Two frames, so that a warning repeated per frame would show up in the count below.
    world.RunFrames(2);
    const Result<Image> image = system.renderer().Capture();
    ASSERT_TRUE(image) << image.error();
    ASSERT_EQ(image->width, 360);
    ASSERT_EQ(image->height, 400);
    EXPECT_EQ(Screen::windowSize(), Vec2(360, 400)) << "pointer mapping follows the window";
    // The scale is the smaller of 360 / 1080 and 400 / 1920, about 0.208. The picture is then 225
    // pixels wide, which leaves bars of 67.5 pixels on either side, where columns 3 and 356 lie.
    const Letterbox letterbox(Vec2(360, 400));
    auto at = [&](Vec3 screenPoint) {
        const Vec2 w = letterbox.ScreenToWindow(Vec2(screenPoint));
        return Around(*image, int(w.x), int(w.y));
    };
    auto atWorld = [&](Vec3 worldPoint) { return at(camera.WorldToScreenPoint(worldPoint)); };

    EXPECT_TRUE(Near(Around(*image, 3, 200), {0, 0, 0}, 1)) << "left bar";
    EXPECT_TRUE(Near(Around(*image, 356, 200), {0, 0, 0}, 1)) << "right bar";
    // The background colour times 255: 0.1 gives 25.5 and 0.4 gives 102.
    const Rgb sky{25.5f, 25.5f, 102};
    EXPECT_TRUE(Near(at({60, 60, 0}), sky, 2)) << Describe(at({60, 60, 0}));
    EXPECT_TRUE(Mostly(atWorld({-1.5f, 0.5f, 0}), 'r'))
        << "box " << Describe(atWorld({-1.5f, 0.5f, 0}));
    EXPECT_TRUE(Mostly(atWorld({1.5f, 0.5f, 0}), 'b'))
        << "sphere " << Describe(atWorld({1.5f, 0.5f, 0}));
    EXPECT_TRUE(Mostly(atWorld({0, 0, -1.2f}), 'g'))
        << "plane " << Describe(atWorld({0, 0, -1.2f}));
    // The view line through the capsule's centre falls 3 units over 9.5 and meets the ground's
    // height only near z = 4.7, past the plane, so the sky shows there when the capsule is absent.
    EXPECT_TRUE(Near(atWorld({0, 1, 1.5f}), sky, 2)) << "a disabled mesh is not drawn";

    // Along the dotted line: dots and gaps, both.
    const Vec3 from = camera.WorldToScreenPoint(lineStart), to = camera.WorldToScreenPoint(lineEnd);
    int dots = 0, gaps = 0;
    // 39 samples strictly between the ends. Single pixels are read because the 5 x 5 mean of
    // Around could blend a dot with the gap beside it.
    for (int i = 1; i < 40; ++i) {
        const Vec3 p = from + (to - from) * (float(i) / 40);
        const Vec2 w = letterbox.ScreenToWindow(Vec2(p));
        const Image::Pixel px = image->At(int(w.x), int(w.y));
        dots += px.r > 200 && px.g > 200 && px.b > 200;
        gaps += Near({float(px.r), float(px.g), float(px.b)}, sky, 3);
    }
    EXPECT_GE(dots, 5);
    EXPECT_GE(gaps, 5);

    // Near the panel's lower left corner, away from the centred text. Black at half opacity over
    // the sky leaves about (13, 13, 51).
    EXPECT_TRUE(Near(at({30, 1630, 0}), {sky.r / 2, sky.g / 2, sky.b / 2}, 3))
        << "the panel darkens the sky by half " << Describe(at({30, 1630, 0}));
    int lit = 0;
    for (int y = 0; y < image->height; ++y) {
        for (int x = 0; x < image->width; ++x) {
            const Vec2 s = letterbox.WindowToScreen({float(x), float(y)});
            const Image::Pixel p = image->At(x, y);
            if (panel.ContainsHalfOpen(s) && p.r > 200 && p.g > 200 && p.b > 200) {
                ++lit;
            }
        }
    }
    EXPECT_GT(lit, 40) << "the label's white glyphs";

    int magenta = 0;
    // Twenty samples across the middle of the sprite, from x = 785 to 975; four magenta ones are
    // enough, so the placeholder need not be one flat colour.
    for (float x = sprite.x + 5; x < sprite.x + sprite.width; x += 10) {
        const Vec2 w = letterbox.ScreenToWindow({x, sprite.y + sprite.height / 2});
        const Image::Pixel p = image->At(int(w.x), int(w.y));
        magenta += p.r > 200 && p.g < 50 && p.b > 200;
    }
    EXPECT_GE(magenta, 4) << "a broken sprite shows the placeholder";
    EXPECT_EQ(log.Count(LogLevel::Warning, "no/such/sprite"), 1u)
        << "warned once, drawn every frame";

    const std::string path = ::testing::TempDir() + "render_scene.png";
    // PNG keeps pixels exactly and no frame is drawn in between, so the file must match the
    // captured image byte for byte.
    const Result<> written = system.renderer().SaveScreenshot(path);
    ASSERT_TRUE(written) << written.error();
    const Result<Image> saved = LoadPng(path);
    ASSERT_TRUE(saved) << saved.error();
    EXPECT_EQ(saved->rgba, image->rgba);
}

TEST_P(GlRendererTest, SpritesKeepTheirOrientationAndProportions) {
    // 4 x 2 pixels: red and green on top, blue and white below, each colour two pixels wide.
    Image art{4, 2, {}};
    const std::uint8_t top[] = {255, 0, 0, 255, 255, 0, 0, 255, 0, 255, 0, 255, 0, 255, 0, 255};
    const std::uint8_t bottom[] = {0,   0,   255, 255, 0,   0,   255, 255,
                                   255, 255, 255, 255, 255, 255, 255, 255};
    art.rgba.assign(std::begin(top), std::end(top));
    art.rgba.insert(art.rgba.end(), std::begin(bottom), std::end(bottom));
    // The surface's name keeps the two runs of this test apart, also when they run at the same
    // time.
    const std::string folder = ::testing::TempDir() + "sprites_" + Name(GetParam());
    std::filesystem::create_directories(folder + "/ui");
    const Result<> written = SavePng(art, folder + "/ui/flag.png");
    ASSERT_TRUE(written) << written.error();
    // Has to be set before Open; the item below names the sprite relative to this folder and
    // without .png.
    options_.gl.spriteFolder = folder;
    std::unique_ptr<Renderer> renderer = Open();
    if (!skipped_.empty()) {
        GTEST_SKIP() << skipped_;
    }
    ASSERT_NE(renderer, nullptr);

    RenderFrame frame;
    frame.overlay.push_back(OverlayItem::Quad({0, 0, 1080, 1920}, Color(0, 0, 0, 1)));
    OverlayItem flag = OverlayItem::Quad({140, 760, 800, 800}, Color(1, 1, 1, 1), "ui/flag");
    flag.preserveAspect = true;  // 800 x 400, centred: 960 to 1360
    frame.overlay.push_back(flag);
    renderer->Draw(frame);
    const Result<Image> image = renderer->Capture();
    ASSERT_TRUE(image) << image.error();
    const Letterbox letterbox(Vec2(float(image->width), float(image->height)));
    auto at = [&](float x, float y) {
        const Vec2 w = letterbox.ScreenToWindow({x, y});
        return Around(*image, int(w.x), int(w.y));
    };
    struct Spot {
        const char* what;
        float x, y;
        Rgb expected;
    };
    // The flag spans x 140 to 940 and y 960 to 1360, so the first four spots are the centres of
    // its colours; a vertical flip would swap red with blue, a mirror red with green. The last two
    // are the centres of the strips, 200 high, left empty in the 800 x 800 box.
    const Spot spots[] = {
        {"upper left", 340, 1260, {255, 0, 0}},
        {"upper right", 740, 1260, {0, 255, 0}},
        {"lower left", 340, 1060, {0, 0, 255}},
        {"lower right", 740, 1060, {255, 255, 255}},
        {"above the kept proportions", 540, 1460, {0, 0, 0}},
        {"below them", 540, 860, {0, 0, 0}},
    };
    for (const Spot& spot : spots) {
        EXPECT_TRUE(Near(at(spot.x, spot.y), spot.expected, 8))
            << spot.what << " " << Describe(at(spot.x, spot.y));
    }
}

// Meshes from files keep their vertex colours under the item's colour, a file that cannot be read
// draws the item's shape after one warning, a shadow darkens the ground under it and edges are
// smoothed by the multisampling.
TEST_P(GlRendererTest, MeshFilesShadowsAndSmoothEdges) {
    const std::string folder = ::testing::TempDir() + "meshes_" + Name(GetParam());
    std::filesystem::create_directories(folder);
    {
        // A quad facing -z, its left half green and its right half blue (one colour per vertex
        // pair, and the triangles meet in the middle).
        std::ofstream out(folder + "/panel.json");
        // The four vertices at x = 0 come in pairs with different colours, so green and blue meet
        // in a sharp line instead of being interpolated. The enclosing block closes the stream,
        // which flushes the file before the renderer can read it.
        out << R"({"positions": [-0.5,-0.5,0, 0,-0.5,0, 0,0.5,0, -0.5,0.5,0,
                                  0,-0.5,0, 0.5,-0.5,0, 0.5,0.5,0, 0,0.5,0],
                   "normals": [0,0,-1, 0,0,-1, 0,0,-1, 0,0,-1, 0,0,-1, 0,0,-1, 0,0,-1, 0,0,-1],
                   "colors": [0,1,0, 0,1,0, 0,1,0, 0,1,0, 0,0,1, 0,0,1, 0,0,1, 0,0,1],
                   "indices": [0,2,1, 0,3,2, 4,6,5, 4,7,6]})";
    }
    options_.gl.meshFolder = folder;
    std::unique_ptr<Renderer> renderer = Open();
    if (!skipped_.empty()) {
        GTEST_SKIP() << skipped_;
    }
    ASSERT_NE(renderer, nullptr);
    Statics::ResetAll();
    LogCapture log;
    World world;
    RenderSystem& system = world.AddSystem<RenderSystem>(std::move(renderer));

    SceneObject& eye = world.CreateObject("Main Camera");
    eye.transform().SetPosition({0, 2, -6});
    eye.transform().LookAt({0, 0, 0});
    Camera& camera = eye.AddComponent<Camera>();
    camera.backgroundColor = Color(1, 1, 1, 1);
    Light& light = world.CreateObject("Light").AddComponent<Light>();
    light.ambient = 1;  // every face at its full colour
    auto add = [&](Vec3 position, float size, const char* file, Shape shape, Color color) {
        MeshRenderer& mesh = world.CreateObject(file).AddComponent<MeshRenderer>();
        mesh.mesh = file;
        mesh.shape = shape;
        mesh.color = color;
        mesh.transform().SetPosition(position);
        mesh.transform().SetLocalScale(Vec3(size));
        return &mesh;
    };
    add({0, 1, 0}, 1.5f, "panel", Shape::Box, Color(1, 1, 1, 1));
    add({-1.5f, 0, 0}, 1.0f, "no_such_mesh", Shape::Sphere, Color(1, 0, 0, 1));
    MeshRenderer& ground = world.CreateObject("Ground").AddComponent<MeshRenderer>();
    ground.shape = Shape::Plane;
    ground.color = Color(0.8f, 0.8f, 0.8f, 1);
    ground.mesh.clear();
    ground.transform().SetPosition({0, -1, 0});
    // The flier has no mesh of its own, so nothing but its shadow can darken the ground there.
    SceneObject& flier = world.CreateObject("Flier");
    flier.transform().SetPosition({1.5f, -0.5f, 0});
    BlobShadow& shadow = flier.AddComponent<BlobShadow>();
    shadow.radius = 0.6f;
    shadow.opacity = 1;
    shadow.groundHeight = -1;
    shadow.fadeHeight = 0;  // no fading
    world.RunFrames(2);
    const Result<Image> image = system.renderer().Capture();
    ASSERT_TRUE(image) << image.error();
    const Letterbox letterbox(Vec2(float(image->width), float(image->height)));
    auto at = [&](Vec3 worldPoint) {
        const Vec2 w = letterbox.ScreenToWindow(Vec2(camera.WorldToScreenPoint(worldPoint)));
        return Around(*image, int(w.x), int(w.y));
    };
    // Scaled by 1.5, the panel reaches from x = -0.75 to 0.75, so -0.4 and 0.4 are close to the
    // middle of its halves.
    EXPECT_TRUE(Mostly(at({-0.4f, 1, 0}), 'g')) << "left half " << Describe(at({-0.4f, 1, 0}));
    EXPECT_TRUE(Mostly(at({0.4f, 1, 0}), 'b')) << "right half " << Describe(at({0.4f, 1, 0}));
    EXPECT_TRUE(Mostly(at({-1.5f, 0, 0}), 'r'))
        << "the missing mesh's sphere is drawn " << Describe(at({-1.5f, 0, 0}));
    EXPECT_EQ(log.Count(LogLevel::Warning, "no_such_mesh"), 1u) << "warned once, drawn twice";
    EXPECT_EQ(log.Count(LogLevel::Warning, "placeholder sphere"), 1u);

    // The shadow lies on the ground under its object, dark in the middle, fading to the rim.
    const Rgb middle = at({1.5f, -1, 0}), rim = at({1.5f + 0.5f, -1, 0}), bare = at({-1, -1, -1});
    // Ground of 0.8 shows as about 204, so the middle of the shadow has to be below about 104.
    EXPECT_LT(middle.r, bare.r - 100) << Describe(middle) << " against " << Describe(bare);
    // The sample is 0.5 from the centre of a shadow with radius 0.6, so close to the rim but still
    // inside it.
    EXPECT_GT(rim.r, middle.r + 40) << Describe(rim);

    // Along the panel's top edge some pixels are part green, part white: the samples blend.
    const Vec2 edge = letterbox.ScreenToWindow(Vec2(camera.WorldToScreenPoint({-0.4f, 1.75f, 0})));
    int blended = 0;
    for (int y = int(edge.y) - 4; y <= int(edge.y) + 4; ++y) {
        const Image::Pixel p = image->At(int(edge.x), std::clamp(y, 0, image->height - 1));
        // Green and white both have full green, so red tells them apart: 0 in the panel, 255 in
        // the background, and a value between 40 and 215 where the two are mixed.
        blended += p.g > 150 && p.r > 40 && p.r < 215;
    }
    EXPECT_GE(blended, 1) << "no pixel between green and white along the edge";
}

TEST_P(GlRendererTest, ScreenshotBeforeAnyFrameSaysSo) {
    std::unique_ptr<Renderer> renderer = Open();
    if (!skipped_.empty()) {
        GTEST_SKIP() << skipped_;
    }
    ASSERT_NE(renderer, nullptr);
    // Nothing has been drawn on this fresh renderer, so there is no picture to save and the call
    // has to return an error.
    const Result<> written = renderer->SaveScreenshot(::testing::TempDir() + "never.png");
    EXPECT_FALSE(written);
    EXPECT_NE(written.error().find("no frame"), std::string::npos) << written.error();
}

INSTANTIATE_TEST_SUITE_P(Surfaces, GlRendererTest,
                         ::testing::Values(Surface::HiddenWindowOnXvfb, Surface::OffscreenEgl),
                         SurfaceName);

}  // namespace
}  // namespace engine
