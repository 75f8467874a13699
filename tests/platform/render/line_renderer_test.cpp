/*
 * Checks the line component by itself, with no renderer: how its list of points is edited and how
 * the points are turned into world positions. SetPositionCount resizes the list, SetPosition
 * writes within that size, and SetPositions replaces size and content together. Each test starts
 * with a fresh world holding one line object.
 */
#include "platform/render/line_renderer.h"

#include <vector>

#include <gtest/gtest.h>

#include "platform/core/log.h"
#include "platform/core/statics.h"
#include "platform/core/world.h"

namespace engine {
namespace {

class LineRendererTest : public ::testing::Test {
protected:
    void SetUp() override { Statics::ResetAll(); }
    World world;
    // Initialised from the world, so it must stay declared after it.
    LineRenderer& line = world.CreateObject("Line").AddComponent<LineRenderer>();
};

TEST_F(LineRendererTest, CountAndPositionsKeepTheirPoints) {
    line.SetPositionCount(3);
    EXPECT_EQ(line.positionCount(), 3);
    EXPECT_EQ(line.GetPosition(2), Vec3(0, 0, 0)) << "new points start at the origin";
    line.SetPosition(0, {1, 2, 3});
    line.SetPosition(2, {4, 5, 6});
    line.SetPositionCount(5);
    EXPECT_EQ(line.GetPosition(0), Vec3(1, 2, 3)) << "growing keeps the points";
    EXPECT_EQ(line.GetPosition(2), Vec3(4, 5, 6));
    line.SetPositionCount(1);
    EXPECT_EQ(line.positions(), std::vector<Vec3>{Vec3(1, 2, 3)}) << "shrinking drops from the end";
    line.SetPositionCount(0);
    EXPECT_EQ(line.positionCount(), 0);

    const std::vector<Vec3> arc{{0, 0, 0}, {0, 1, 1}, {0, 1.5f, 2}, {0, 1, 3}};
    line.SetPositions(arc);
    EXPECT_EQ(line.positionCount(), 4);
    EXPECT_EQ(line.positions(), arc);
}

TEST_F(LineRendererTest, BadIndexOrCountIsRefusedAndLogged) {
    line.SetPositions(std::vector<Vec3>{{1, 1, 1}, {2, 2, 2}});
    // Two refused writes and one refused read each log an index error, three in all; the negative
    // count logs a warning that quotes the value.
    LogCapture log;
    line.SetPosition(2, {9, 9, 9});
    line.SetPosition(-1, {9, 9, 9});
    EXPECT_EQ(line.GetPosition(5), Vec3(0, 0, 0));
    line.SetPositionCount(-3);
    EXPECT_EQ(log.Count(LogLevel::Error, "index"), 3u);
    EXPECT_EQ(log.Count(LogLevel::Warning, "-3"), 1u);
    EXPECT_EQ(line.positions(), (std::vector<Vec3>{{1, 1, 1}, {2, 2, 2}})) << "nothing changed";
}

TEST_F(LineRendererTest, LocalSpacePointsFollowTheObject) {
    line.SetPositions(std::vector<Vec3>{{0, 0, 0}, {1, 0, 0}});
    line.transform().SetPosition({1, 2, 3});
    line.transform().SetLocalScale({2, 2, 2});
    line.transform().SetEulerAngles({0, 90, 0});
    std::vector<Vec3> points;
    line.GetWorldPositions(points);
    // World space is the default, so the position, scale and turn set above have no effect yet.
    EXPECT_EQ(points, line.positions()) << "world-space points are drawn as they are";

    line.useWorldSpace = false;
    // The vector still holds the two points from the call before; a size of 2 shows that they are
    // replaced, not added to.
    line.GetWorldPositions(points);
    ASSERT_EQ(points.size(), 2u);
    EXPECT_NEAR(glm::length(points[0] - Vec3(1, 2, 3)), 0.0f, 1e-5f);
    // Scale, turn, then shift: 1, 0, 0 becomes 2, 0, 0, then 0, 0, -2, and with 1, 2, 3 added it
    // is 1, 2, 1.
    EXPECT_NEAR(glm::length(points[1] - Vec3(1, 2, 1)), 0.0f, 1e-5f)
        << "+x turned by 90 about y is -z";
}

}  // namespace
}  // namespace engine
