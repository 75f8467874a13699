// What a frame costs: building the draw list from a match-sized scene, and drawing it with the GL
// renderer on Mesa's software rasterizer (SDL's offscreen driver, no display needed).

#include <cstdlib>
#include <memory>
#include <vector>

#include <benchmark/benchmark.h>

#include "platform/core/statics.h"
#include "platform/core/world.h"
#include "platform/render/camera.h"
#include "platform/render/frame_sources.h"
#include "platform/render/line_renderer.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/null/null_renderer.h"
#include "platform/render/render_system.h"
#include "platform/render/sdl/window_renderer.h"

namespace engine {
namespace {

// A board of nine cells on a pitch, two players, a ball, a dotted preview and a few labels.
struct MatchScene {
    // Fills the world through Mesh and finishes by registering an overlay source, whose id is kept
    // so that the destructor can take it out again.
    explicit MatchScene(bool withLine) {
        SceneObject& eye = world.CreateObject("Main Camera");
        eye.transform().SetPosition({0, 3, -7});
        eye.transform().LookAt({0, 1.5f, 4});
        eye.AddComponent<Camera>().backgroundColor = Color(0.45f, 0.7f, 0.95f, 1);
        Mesh(Shape::Plane, {0, 0, 4}, {2, 1, 2}, Color(0.2f, 0.6f, 0.2f, 1));
        for (int i = 0; i < 9; ++i) {
            // The column and row come from integer arithmetic before the cast: i = 5 gives column
            // 1 and row 1, so the cell sits at x 1.2, y 2.2. Odd cells are red and even ones
            // white, which makes a checkerboard.
            Mesh(Shape::Cylinder, {float(i % 3 - 1) * 1.2f, 1.0f + float(i / 3) * 1.2f, 6},
                 {1, 0.05f, 1}, i % 2 ? Color(1, 0.3f, 0.3f, 1) : Color(1, 1, 1, 1));
        }
        Mesh(Shape::Capsule, {-1.5f, 1, 0}, {0.6f, 0.9f, 0.6f}, Color(0.2f, 0.3f, 0.9f, 1));
        Mesh(Shape::Capsule, {1.5f, 1, 0}, {0.6f, 0.9f, 0.6f}, Color(0.9f, 0.3f, 0.2f, 1));
        Mesh(Shape::Sphere, {0, 0.11f, -1}, {0.22f, 0.22f, 0.22f}, Color(1, 1, 1, 1));
        if (withLine) {
            LineRenderer& line = world.CreateObject("Preview").AddComponent<LineRenderer>();
            std::vector<Vec3> arc;
            for (int i = 0; i < 10; ++i) {
                const float t = float(i) * 0.08f;
                // The arc starts at the ball's centre, (0, 0.11, -1), and its last point, at t =
                // 0.72, is about (0.14, 2.81, 5.48), just short of the cells at z = 6.
                arc.push_back({0.2f * t, 0.11f + 8 * t - 5.9f * t * t, -1 + 9 * t});
            }
            line.SetPositions(arc);
            line.dotted = true;
            line.width = 0.08f;
        }
        // The callback captures nothing, so it holds no reference to this scene. Its items are
        // fixed, which gives each scene the same overlay load.
        source = FrameSources::Add(0, [](RenderFrame& frame) {
            frame.overlay.push_back(OverlayItem::Quad({0, 1720, 1080, 200}, Color(0, 0, 0, 0.4f)));
            frame.overlay.push_back(OverlayItem::Text("Level 12", {0, 1720, 1080, 200}, 90,
                                                      Color(1, 1, 1, 1), HorizontalAlign::Center,
                                                      VerticalAlign::Middle));
            frame.overlay.push_back(OverlayItem::Quad({40, 40, 160, 160}, Color(1, 1, 1, 0.8f)));
            frame.overlay.push_back(OverlayItem::Text("O 2 : 1 X", {0, 1600, 1080, 100}, 60,
                                                      Color(1, 1, 0, 1), HorizontalAlign::Center,
                                                      VerticalAlign::Middle));
        });
    }
    // The source is registered outside the world, so destroying the world alone would not
    // unregister it. This body runs before the members are destroyed.
    ~MatchScene() { FrameSources::Remove(source); }

    void Mesh(Shape shape, Vec3 position, Vec3 scale, Color color) {
        MeshRenderer& mesh = world.CreateObject("Shape").AddComponent<MeshRenderer>();
        mesh.shape = shape;
        mesh.color = color;
        mesh.transform().SetPosition(position);
        mesh.transform().SetLocalScale(scale);
    }

    World world;
    int source = 0;
};

// BuildSceneFrame is given only the frame and finds the scene through shared state, so the reset
// has to come before the scene is made. The frame lives outside the loop and is handed back to
// every iteration.
void BM_BuildSceneFrame(benchmark::State& state) {
    Statics::ResetAll();
    MatchScene scene(true);
    RenderFrame frame;
    for (auto _ : state) {
        BuildSceneFrame(frame);
        benchmark::DoNotOptimize(frame.meshes.data());
    }
}
BENCHMARK(BM_BuildSceneFrame);

// Arguments: window width, height, whether the preview line is drawn. Frames per second is the
// reciprocal of the time per iteration.
void BM_DrawGlFrame(benchmark::State& state) {
    Statics::ResetAll();
    // Mesa reads this variable when the GL driver loads, so it must be set before the renderer is
    // created. The final 1 replaces a value already in the environment.
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
    WindowOptions options;
    options.width = int(state.range(0));
    options.height = int(state.range(1));
    options.hidden = true;
    // Waiting for vertical sync would cap the rate and hide the cost of drawing.
    options.vsync = false;
    options.videoDriver = "offscreen";
    Result<WindowRenderer> opened = CreateGlRenderer(options);
    if (!opened) {
        state.SkipWithError(opened.error().c_str());
        // SkipWithError only marks the run as failed, so the function has to leave by itself
        // before the result is dereferenced.
        return;
    }
    WindowRenderer window = *std::move(opened);
    MatchScene scene(state.range(2) != 0);
    RenderFrame frame;
    // Built once, ahead of the loop, so that the timing holds the drawing and not the building of
    // the list.
    BuildSceneFrame(frame);
    for (auto _ : state) {
        window.renderer->Draw(frame);
    }
    // Wait for the last frames so that the time covers every frame drawn.
    (void)window.renderer->Capture();
    // A rate counter is divided by the measured time: 200 iterations in 4 seconds report 50.
    state.counters["fps"] =
        benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
// Real time is used because the software rasterizer draws on worker threads, whose work the main
// thread's CPU time would leave out.
BENCHMARK(BM_DrawGlFrame)
    ->Args({540, 960, 0})
    ->Args({540, 960, 1})
    ->Args({1080, 1920, 0})
    ->Args({1080, 1920, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
}  // namespace engine
