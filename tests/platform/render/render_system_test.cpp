/*
 * Runs whole frames through a world with a render system and a null renderer, then inspects the
 * frame that the renderer was given last. On each RunFrame the system collects cameras, meshes and
 * lines from the scene, lets the registered frame sources add to them, and hands the result to the
 * renderer. Frame sources are registered globally, outside the world, so tests reset the statics
 * first and remove the sources they add. Templates are covered too, as they set the same
 * components from JSON.
 */
#include "platform/render/render_system.h"

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/core/statics.h"
#include "platform/core/template.h"
#include "platform/core/world.h"
#include "platform/render/camera.h"
#include "platform/render/frame_sources.h"
#include "platform/render/line_renderer.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/null/null_renderer.h"

namespace engine {
namespace {

class RenderSystemTest : public ::testing::Test {
protected:
    void SetUp() override {
        Statics::ResetAll();
        // Templates name component types as text, so the render types have to be registered before
        // one is parsed. Doing it after the reset makes them available whatever the reset clears.
        RegisterRenderTypes();
    }

    // The cast holds because the system below is constructed with a NullRenderer.
    NullRenderer& null() { return static_cast<NullRenderer&>(system.renderer()); }
    const RenderFrame& drawn() { return null().lastFrame(); }

    MeshRenderer& AddMesh(const char* name, Shape shape, Color color, Transform* parent = nullptr) {
        MeshRenderer& mesh = world.CreateObject(name, parent).AddComponent<MeshRenderer>();
        mesh.shape = shape;
        mesh.color = color;
        return mesh;
    }

    World world;
    // Declared after the world that creates it. The renderer's ownership passes to the system, so
    // tests reach it through the system.
    RenderSystem& system = world.AddSystem<RenderSystem>(std::make_unique<NullRenderer>());
};

TEST_F(RenderSystemTest, EachFrameDrawsWhatTheSceneShows) {
    SceneObject& cameraObject = world.CreateObject("Main Camera");
    cameraObject.transform().SetPosition({0, 2, -10});
    Camera& camera = cameraObject.AddComponent<Camera>();
    camera.backgroundColor = Color(0.1f, 0.2f, 0.3f, 1);
    Camera& overlayCamera = world.CreateObject("Overlay Camera").AddComponent<Camera>();
    // Created second but expected first in the frame, which shows that cameras are sorted by depth
    // and not kept in creation order.
    overlayCamera.depth = -1;

    MeshRenderer& board = AddMesh("Board", Shape::Box, Color(0, 1, 0, 1));
    board.transform().SetPosition({1, 0, 5});
    board.transform().SetLocalScale({3, 0.2f, 3});
    // Meshes are hidden in two ways here: this one by its own component, the capsule by an
    // inactive parent while its component stays enabled.
    AddMesh("Hidden", Shape::Sphere, Color(1, 0, 0, 1)).SetEnabled(false);
    SceneObject& folded = world.CreateObject("Folded");
    AddMesh("Under an inactive parent", Shape::Capsule, Color(1, 0, 0, 1), &folded.transform());
    folded.SetActive(false);

    LineRenderer& arc = world.CreateObject("Arc").AddComponent<LineRenderer>();
    arc.SetPositions(std::vector<Vec3>{{0, 0, 0}, {0, 1, 1}, {0, 1.5f, 2}});
    arc.width = 0.2f;
    arc.dotted = true;
    world.CreateObject("Single point").AddComponent<LineRenderer>().SetPositionCount(1);

    world.RunFrame();
    ASSERT_EQ(null().framesDrawn(), 1);
    const RenderFrame& frame = drawn();
    ASSERT_EQ(frame.cameras.size(), 2u);
    EXPECT_EQ(frame.cameras[0].depth, -1) << "ascending depth";
    EXPECT_EQ(frame.cameras[1].background, camera.backgroundColor);
    EXPECT_EQ(frame.cameras[1].position, Vec3(0, 2, -10));
    EXPECT_EQ(frame.cameras[1].view, camera.worldToCameraMatrix());

    ASSERT_EQ(frame.meshes.size(), 1u) << "disabled and inactive meshes are not drawn";
    EXPECT_EQ(frame.meshes[0].shape, Shape::Box);
    EXPECT_EQ(frame.meshes[0].color, Color(0, 1, 0, 1));
    EXPECT_EQ(frame.meshes[0].model, board.transform().localToWorld());

    ASSERT_EQ(frame.lines.size(), 1u) << "a line of one point draws nothing";
    // A line item holds no points itself. It names a range, first and count, in the point list
    // shared by the frame's lines; here that range must give back the arc's three points.
    const LineItem& line = frame.lines[0];
    EXPECT_EQ(std::vector<Vec3>(frame.linePoints.begin() + line.first,
                                frame.linePoints.begin() + line.first + line.count),
              arc.positions());
    EXPECT_EQ(line.width, 0.2f);
    EXPECT_TRUE(line.dotted);

    // Changes show in the next frame; destroyed things are gone.
    board.transform().SetPosition({-1, 0, 5});
    // Nothing on the capsule itself changes; activating its parent is enough to raise the mesh
    // count from one to two.
    folded.SetActive(true);
    world.Destroy(arc.object());
    world.RunFrame();
    EXPECT_EQ(null().framesDrawn(), 2);
    ASSERT_EQ(drawn().meshes.size(), 2u);
    // The matrix is stored by columns, and the fourth one, index 3, holds the translation.
    EXPECT_EQ(Vec3(drawn().meshes[0].model[3]), Vec3(-1, 0, 5));
    EXPECT_EQ(drawn().meshes[1].shape, Shape::Capsule);
    EXPECT_TRUE(drawn().lines.empty());
}

// The number passed to Add sets the order, lowest first: the source with 10 is added first yet
// runs after the one with -5. The early source already sees the ball's mesh, so the scene is
// collected before any source runs.
TEST_F(RenderSystemTest, FrameSourcesAddTheirItemsInOrderAfterTheScene) {
    std::vector<std::string> calls;
    // The returned number is the handle needed to remove the source later.
    const int late = FrameSources::Add(10, [&](RenderFrame& frame) {
        calls.push_back("late");
        frame.overlay.push_back(
            OverlayItem::Text("Level 3", {0, 1700, 1080, 200}, 80, Color(1, 1, 1, 1)));
    });
    const int early = FrameSources::Add(-5, [&](RenderFrame& frame) {
        calls.push_back("early saw " + std::to_string(frame.meshes.size()) + " mesh");
        frame.overlay.push_back(OverlayItem::Quad({0, 0, 1080, 1920}, Color(0, 0, 0, 0.5f)));
    });
    AddMesh("Ball", Shape::Sphere, Color(1, 1, 1, 1));

    world.RunFrame();
    EXPECT_EQ(calls, (std::vector<std::string>{"early saw 1 mesh", "late"}));
    ASSERT_EQ(drawn().overlay.size(), 2u);
    EXPECT_EQ(drawn().overlay[0].kind, OverlayItem::Kind::Quad);
    EXPECT_EQ(drawn().overlay[1].text, "Level 3");

    FrameSources::Remove(early);
    calls.clear();
    world.RunFrame();
    EXPECT_EQ(calls, std::vector<std::string>{"late"});
    EXPECT_EQ(drawn().overlay.size(), 1u) << "the frame is rebuilt, not appended to";
    // Both sources hold references to this test's list of calls, so neither may stay registered
    // once the test returns.
    FrameSources::Remove(late);
    FrameSources::Remove(late);  // twice: harmless
}

// Covers the text forms the fields accept: shapes and clear flags by name, and colours either by
// name or as a list of channels. The data's "Depth" stands for ClearMode::DepthOnly, so names in
// data need not match the enumerator.
TEST_F(RenderSystemTest, TemplatesSetRenderFields) {
    const char* json = R"({"objects": [
        {"name": "Cell", "transform": {"position": [1, 2, 3]}, "components": [
            {"type": "MeshRenderer", "fields": {"shape": "Cylinder", "color": "yellow"}},
            {"type": "LineRenderer", "enabled": false,
             "fields": {"positions": [[0, 0, 0], [1, 1, 1]], "width": 0.05, "dotted": true,
                        "color": [1, 0, 0, 0.5]}}]},
        {"name": "Camera", "parent": "Cell", "components": [
            {"type": "Camera", "fields": {"fieldOfView": 45, "clearFlags": "Depth",
                                          "backgroundColor": "black", "depth": 2}}]}]})";
    const Result<std::unique_ptr<Template>> cell = Template::Parse(json, "cell.json");
    ASSERT_TRUE(cell) << cell.error();
    // Two dereferences: one for the result, one for the pointer that owns the template.
    SceneObject& copy = world.Instantiate(**cell);
    const MeshRenderer* mesh = copy.GetComponent<MeshRenderer>();
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mesh->shape, Shape::Cylinder);
    // Compared with a lookup of the same name, so the test does not depend on the exact shade.
    EXPECT_EQ(mesh->color, *Color::FromName("yellow"));
    const LineRenderer* line = copy.GetComponent<LineRenderer>();
    ASSERT_NE(line, nullptr);
    // A component disabled in the template is still created, can still be found, and has its
    // fields set.
    EXPECT_FALSE(line->enabled());
    EXPECT_EQ(line->positions(), (std::vector<Vec3>{{0, 0, 0}, {1, 1, 1}}));
    EXPECT_FLOAT_EQ(line->width, 0.05f);
    EXPECT_EQ(line->color, Color(1, 0, 0, 0.5f));
    // The camera sits on a second object whose parent is "Cell", so it is searched for among the
    // children of the copy.
    const Camera* camera = copy.GetComponentInChildren<Camera>();
    ASSERT_NE(camera, nullptr);
    EXPECT_EQ(camera->fieldOfView, 45);
    EXPECT_EQ(camera->clearFlags, ClearMode::DepthOnly);
    EXPECT_EQ(camera->depth, 2);

    // An unknown shape fails while the template is parsed, before anything is instantiated. The
    // message must name the file, the field and the bad value, so that the data can be corrected
    // from it alone.
    const char* badShape = R"({"objects": [{"name": "Cell", "components": [
        {"type": "MeshRenderer", "fields": {"shape": "Cone"}}]}]})";
    const Result<std::unique_ptr<Template>> bad = Template::Parse(badShape, "bad.json");
    EXPECT_FALSE(bad);
    const std::string& error = bad.error();
    EXPECT_NE(error.find("bad.json"), std::string::npos) << error;
    EXPECT_NE(error.find("shape"), std::string::npos) << error;
    EXPECT_NE(error.find("Cone"), std::string::npos) << error;
}

// A headless run counts frames and builds none: no frame source is asked for anything.
TEST(RenderSystemWithoutFrames, CountsFramesAndBuildsNothing) {
    // Reset by hand, because this test does without the fixture, whose renderer takes full frames.
    Statics::ResetAll();
    World world;
    auto& system =
        world.AddSystem<RenderSystem>(std::make_unique<NullRenderer>(NullRenderer::Frames::None));
    int asked = 0;
    const int source = FrameSources::Add(0, [&](RenderFrame&) { ++asked; });
    // Gives the scene something to draw, so that the empty mesh list below cannot be due to an
    // empty scene.
    world.CreateObject("Ball").AddComponent<MeshRenderer>();
    world.RunFrames(3);
    FrameSources::Remove(source);
    EXPECT_EQ(asked, 0);
    EXPECT_EQ(static_cast<NullRenderer&>(system.renderer()).framesDrawn(), 3);
    EXPECT_TRUE(system.frame().meshes.empty());
}

}  // namespace
}  // namespace engine
