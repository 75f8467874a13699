// The parts of a frame that give shapes their look: meshes read from data, the one light and
// the shadows under things.
#include <filesystem>
#include <string>

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/core/statics.h"
#include "platform/core/world.h"
#include "platform/render/light.h"
#include "platform/render/mesh_data.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/render_system.h"

namespace engine {
namespace {

// Three vertices are the smallest mesh with a triangle. The input is deliberately out of range in
// two places: the first normal has length 2 and comes back as 0, 0, -1, and the last colour has
// blue 2 and comes back as 1.
TEST(MeshData, ReadsVerticesColoursAndTriangles) {
    const auto mesh = ParseMeshData(R"({"positions": [0, 0, 0, 1, 0, 0, 0, 1, 0],
        "normals": [0, 0, -2, 0, 0, -1, 0, 0, -1], "colors": [1, 0, 0, 0, 1, 0, 0, 0, 2],
        "indices": [0, 2, 1]})");
    // An assertion rather than an expectation, because the lines below read through the result,
    // which holds no mesh after a failed parse.
    ASSERT_TRUE(mesh) << mesh.error();
    ASSERT_EQ(mesh->positions.size(), 3u);
    EXPECT_EQ(mesh->positions[1], Vec3(1, 0, 0));
    EXPECT_EQ(mesh->normals[0], Vec3(0, 0, -1)) << "normals are made unit length";
    EXPECT_EQ(mesh->colors[2], Color(0, 0, 1)) << "channels are cut to 0..1";
    // The order 0, 2, 1 must survive as written, since it decides which side of the triangle is
    // the front.
    EXPECT_EQ(mesh->indices, (std::vector<std::uint32_t>{0, 2, 1}));

    // "colors" is the one list that may be left out; the table in the next test shows that missing
    // "indices" are an error.
    const auto plain = ParseMeshData(
        R"({"positions": [0,0,0, 1,0,0, 0,1,0], "normals": [0,0,1, 0,0,1, 0,0,1],
            "indices": [0,1,2]})");
    ASSERT_TRUE(plain) << plain.error();
    EXPECT_EQ(plain->colors[1], Color(1, 1, 1)) << "no colours: white";
}

// Apart from the two texts that are no JSON object at all, each row spoils one list and keeps the
// others valid, so the message can be traced to a single check.
TEST(MeshData, ABrokenFileSaysWhatIsWrong) {
    const char* const normals = R"("normals": [0,0,1, 0,0,1, 0,0,1])";
    struct Case {
        // Owned text, because most rows are joined from pieces at run time and a plain pointer
        // into the joined string would dangle.
        std::string text;
        // Just a fragment of the message, so the wording around it may change without touching the
        // table.
        const char* expected;
    };
    // Item numbers count from 0 through the flat list. In the indices 0, 1, 3 item 2 is the 3, one
    // past the last of three vertices; 1.5 in the same place fails because an index must be whole.
    // In the positions, item 2 is the z of the first vertex.
    const Case cases[] = {
        {"[1, 2", "not JSON"},
        {"[]", "not a JSON object"},
        {std::string(R"({"positions": [0,0,0, 1,0,0, 0,1,0], )") + normals + "}", "\"indices\""},
        {std::string(R"({"positions": 3, )") + normals + R"(, "indices": [0,1,2]})",
         "\"positions\" is not a list"},
        {std::string(R"({"positions": [0,0,0, 1,0,0, 0,1], )") + normals +
             R"(, "indices": [0,1,2]})",
         "x, y, z"},
        {R"({"positions": [0,0,0, 1,0,0, 0,1,0], "normals": [0,0,1], "indices": [0,1,2]})",
         "one x, y, z per vertex"},
        {std::string(R"({"positions": [0,0,0, 1,0,0, 0,1,0], )") + normals +
             R"(, "colors": [1,1,1], "indices": [0,1,2]})",
         "one r, g, b per vertex"},
        {std::string(R"({"positions": [0,0,0, 1,0,0, 0,1,0], )") + normals +
             R"(, "indices": [0,1]})",
         "whole triangles"},
        {std::string(R"({"positions": [0,0,0, 1,0,0, 0,1,0], )") + normals +
             R"(, "indices": [0,1,3]})",
         "item 2 is not a vertex"},
        {std::string(R"({"positions": [0,0,0, 1,0,0, 0,1,0], )") + normals +
             R"(, "indices": [0,1,1.5]})",
         "item 2 is not a vertex"},
        {std::string(R"({"positions": [0,0,"x", 1,0,0, 0,1,0], )") + normals +
             R"(, "indices": [0,1,2]})",
         "\"positions\" item 2 is not a finite number"},
    };
    for (const Case& c : cases) {
        const Result<MeshData> mesh = ParseMeshData(c.text);
        EXPECT_FALSE(mesh) << c.text;
        EXPECT_NE(mesh.error().find(c.expected), std::string::npos)
            << c.text << " gave: " << mesh.error();
    }
}

// A mesh file is read only when it is a plain file within its bound: a FIFO in its place would
// stall the first frame that draws it, a link to /dev/zero would fill the memory.
TEST(MeshData, OnlyPlainFilesAreRead) {
    // The process id in the name keeps test runs that overlap on one machine out of each other's
    // folder.
    const auto folder =
        std::filesystem::temp_directory_path() / ("noughts-mesh-" + std::to_string(::getpid()));
    // One call makes both the test's own folder and the folder posing as a mesh file. It has to
    // come first, since the FIFO and the link are placed inside.
    std::filesystem::create_directories(folder / "folder.json");
    // Nothing opens this FIFO for writing, so a reader that opened it in the ordinary blocking way
    // would hang the test instead of failing it.
    ASSERT_EQ(::mkfifo((folder / "fifo.json").c_str(), 0600), 0);
    // The expected message names a character device and not a link, so the kind that counts is
    // that of the link's target.
    std::filesystem::create_symlink("/dev/zero", folder / "zero.json");
    const struct {
        const char* name;
        const char* expected;
    } cases[] = {
        {"missing.json", "missing.json: no such file"},
        {"fifo.json", "fifo.json: it is a FIFO, not a regular file"},
        {"zero.json", "zero.json: it is a character device, not a regular file"},
        {"folder.json", "folder.json: it is a folder, not a regular file"},
    };
    for (const auto& c : cases) {
        const Result<MeshData> mesh = ReadMeshFile((folder / c.name).string());
        EXPECT_FALSE(mesh) << c.name;
        EXPECT_NE(mesh.error().find(c.expected), std::string::npos) << mesh.error();
    }
    // Removing the tree deletes the link itself and leaves its target alone.
    std::filesystem::remove_all(folder);
}

// A name may have subfolders and dots within a part. It is refused when empty, when it starts with
// a slash, when it holds a backslash, or when one of its parts is empty, "." or "..". Even
// "a/../b", which would end up inside the folder again, is refused.
TEST(MeshData, NamesStayInsideTheirFolder) {
    for (const char* good : {"ball", "people/head", "a.b"}) {
        EXPECT_TRUE(IsSafeResourceName(good)) << good;
    }
    for (const char* bad : {"", "/etc/passwd", "../secret", "a/../b", "a//b", "a\\b", "./a"}) {
        EXPECT_FALSE(IsSafeResourceName(bad)) << bad;
    }
}

// These tests call BuildSceneFrame directly, with no render system or renderer. The call takes no
// world, so it reaches the components through shared state, which is why statics are reset before
// each test.
class LightAndShadowTest : public ::testing::Test {
protected:
    void SetUp() override { Statics::ResetAll(); }
    World world;
    // Reused for several builds within a test, so leftovers from an earlier build would show up as
    // wrong counts.
    RenderFrame frame;
};

// The frame stores the direction towards the light, the opposite of the way the light shines. The
// signs expected below follow from that.
TEST_F(LightAndShadowTest, TheFirstEnabledLightLightsTheFrame) {
    BuildSceneFrame(frame);
    const Vec3 fallback = frame.lightDirection;
    EXPECT_GT(fallback.y, 0) << "with no light the default comes from above";

    SceneObject& sun = world.CreateObject("Sun");
    // An unturned light shines along +z; 90 degrees about x tips that to -y, so the direction
    // towards the light is +y.
    sun.transform().SetRotation(Euler(90, 0, 0));  // shining straight down
    Light& light = sun.AddComponent<Light>();
    light.color = Color(1, 0.9f, 0.8f);
    light.ambient = 2;  // out of range: cut to 1
    SceneObject& other = world.CreateObject("Lamp");
    // Left unturned and created second, so it must not affect the frame while the first light is
    // enabled.
    other.AddComponent<Light>();
    world.RunFrame();
    BuildSceneFrame(frame);
    EXPECT_NEAR(frame.lightDirection.y, 1, 1e-5) << "towards the light";
    EXPECT_EQ(frame.lightColor, Color(1, 0.9f, 0.8f));
    EXPECT_EQ(frame.ambient, 1.0f);

    // The choice is made anew in each build: the second light takes over without a world frame in
    // between.
    light.SetEnabled(false);
    BuildSceneFrame(frame);
    EXPECT_NEAR(frame.lightDirection.z, -1, 1e-5) << "the other light, shining along +z";
}

// With a fade height of 4, height 2 is halfway: opacity halves from 0.6 to 0.3, while the radius
// shrinks only to 85 percent, from 0.5 to 0.425. At 4 the opacity would reach zero, and from there
// on no shadow is added at all.
TEST_F(LightAndShadowTest, AShadowLiesOnTheGroundAndFadesWithHeight) {
    SceneObject& ball = world.CreateObject("Ball");
    BlobShadow& shadow = ball.AddComponent<BlobShadow>();
    shadow.radius = 0.5f;
    shadow.opacity = 0.6f;
    shadow.fadeHeight = 4;
    struct Case {
        float height;
        std::size_t count;
        float radius, opacity;
    };
    const Case cases[] = {{0, 1, 0.5f, 0.6f}, {2, 1, 0.425f, 0.3f}, {4, 0, 0, 0}, {9, 0, 0, 0}};
    for (const Case& c : cases) {
        ball.transform().SetPosition({1, c.height, 3});
        BuildSceneFrame(frame);
        ASSERT_EQ(frame.shadows.size(), c.count) << "at " << c.height;
        if (c.count == 1) {
            // The centre takes x and z from the object but stays at y = 0 however high the ball
            // is.
            EXPECT_EQ(frame.shadows[0].centre, Vec3(1, 0, 3));
            EXPECT_NEAR(frame.shadows[0].radius, c.radius, 1e-5) << "at " << c.height;
            EXPECT_NEAR(frame.shadows[0].opacity, c.opacity, 1e-5) << "at " << c.height;
        }
    }
    shadow.SetEnabled(false);
    // Back on the ground, where the shadow was strongest in the table, so the empty list can only
    // come from disabling it.
    ball.transform().SetPosition({0, 0, 0});
    BuildSceneFrame(frame);
    EXPECT_TRUE(frame.shadows.empty());
}

// The frame carries the mesh by name together with the shape, so both must arrive for the renderer
// to have something to fall back on.
TEST_F(LightAndShadowTest, AMeshRendererPassesItsMeshAndLook) {
    MeshRenderer& mesh = world.CreateObject("Umbrella").AddComponent<MeshRenderer>();
    mesh.mesh = "umbrella_teal";
    mesh.shape = Shape::Sphere;
    mesh.unlit = true;
    BuildSceneFrame(frame);
    ASSERT_EQ(frame.meshes.size(), 1u);
    EXPECT_EQ(frame.meshes[0].mesh, "umbrella_teal");
    EXPECT_EQ(frame.meshes[0].shape, Shape::Sphere) << "the placeholder if the file fails";
    EXPECT_TRUE(frame.meshes[0].unlit);
}

}  // namespace
}  // namespace engine
