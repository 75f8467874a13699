#include <array>
#include <string>

#include <gtest/gtest.h>

#include "tests/platform/widgets/widget_world.h"

namespace engine {
namespace {

using testing_widgets::At;
using testing_widgets::Layout;
using testing_widgets::Stretch;
using testing_widgets::WidgetWorld;

// Screen-pixel box (lower left, upper right) of a widget.
std::array<float, 4> Box(const RectTransform& rt) {
    auto c = rt.GetScreenCorners();
    return {c[0].x, c[0].y, c[2].x, c[2].y};
}

struct LayoutCase {
    const char* name;
    Vec2 screen;
    Layout layout;
    std::array<float, 4> box;
};

class RectLayout : public testing::TestWithParam<LayoutCase> {};

TEST_P(RectLayout, PlacesTheWidgetOnTheScreen) {
    const LayoutCase& c = GetParam();
    WidgetWorld w("frame 1 screen " + std::to_string(int(c.screen.x)) + " " +
                  std::to_string(int(c.screen.y)));
    w.world.RunFrame();
    SceneObject& canvas = w.AddCanvas("Canvas");
    SceneObject& widget = w.AddWidget("W", canvas, c.layout);
    EXPECT_EQ(Box(*widget.GetComponent<RectTransform>()), c.box);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RectLayout,
    testing::Values(LayoutCase{"Centred",
                               {1080, 1920},
                               {{.5f, .5f}, {.5f, .5f}, {.5f, .5f}, {200, 100}, {0, 0}},
                               {440, 910, 640, 1010}},
                    LayoutCase{
                        "LowerLeftCorner", {1080, 1920}, At(10, 20, 100, 50), {10, 20, 110, 70}},
                    LayoutCase{"StretchedWithMargins",
                               {1080, 1920},
                               {{0, 0}, {1, 1}, {.5f, .5f}, {-40, -40}, {0, 0}},
                               {20, 20, 1060, 1900}},
                    LayoutCase{"TopBarBelowTheEdge",
                               {1080, 1920},
                               {{0, 1}, {1, 1}, {.5f, 1}, {0, 300}, {0, -50}},
                               {0, 1570, 1080, 1870}},
                    LayoutCase{"PivotAtUpperRight",
                               {1080, 1920},
                               {{1, 1}, {1, 1}, {1, 1}, {100, 100}, {-10, -10}},
                               {970, 1810, 1070, 1910}},
                    // Half the pixels: everything scales with the width.
                    LayoutCase{"HalfSizeScreen",
                               {540, 960},
                               {{.5f, .5f}, {.5f, .5f}, {.5f, .5f}, {200, 100}, {0, 0}},
                               {220, 455, 320, 505}},
                    LayoutCase{"HalfSizeCorner", {540, 960}, At(10, 20, 100, 50), {5, 10, 55, 35}}),
    [](const auto& param) { return std::string(param.param.name); });

TEST(RectTransform, TransformMovesAndParentResizesKeepTheLayoutInAgreement) {
    WidgetWorld w;
    SceneObject& canvas = w.AddCanvas("Canvas");
    SceneObject& panel = w.AddWidget("Panel", canvas, At(100, 100, 400, 200));
    auto& panelRt = *panel.GetComponent<RectTransform>();
    SceneObject& bar = w.AddWidget("Bar", panel, {{0, 1}, {1, 1}, {0, 1}, {-20, 50}, {10, -10}});
    auto& barRt = *bar.GetComponent<RectTransform>();
    EXPECT_EQ(Box(barRt), (std::array<float, 4>{110, 240, 490, 290}));

    // Moving the Transform (as a tween does) moves the widget and its anchored position.
    bar.transform().SetLocalPosition(bar.transform().localPosition() + Vec3(5, -7, 0));
    EXPECT_EQ(barRt.anchoredPosition(), Vec2(15, -17));
    EXPECT_EQ(Box(barRt), (std::array<float, 4>{115, 233, 495, 283}));

    // Growing the parent keeps the anchored position: the bar stays at its top and stretches.
    panelRt.SetSizeDelta({600, 300});
    EXPECT_EQ(barRt.anchoredPosition(), Vec2(15, -17));
    EXPECT_EQ(Box(barRt), (std::array<float, 4>{115, 333, 695, 383}));
    EXPECT_EQ(barRt.rect().width, 580.0f);
}

TEST(RectTransform, RotationAndScaleTurnAboutThePivot) {
    WidgetWorld w;
    SceneObject& canvas = w.AddCanvas("Canvas");
    SceneObject& icon =
        w.AddWidget("Icon", canvas, {{.5f, .5f}, {.5f, .5f}, {.5f, .5f}, {200, 100}, {0, 0}});
    icon.transform().SetLocalRotation(Euler(0, 0, 90));
    icon.transform().SetLocalScale({2, 2, 1});
    auto& rt = *icon.GetComponent<RectTransform>();
    auto c = rt.GetScreenCorners();
    // The lower left corner (-100, -50) turns a quarter anticlockwise to (50, -100), then doubles.
    EXPECT_NEAR(c[0].x, 540 + 100, 1e-3);
    EXPECT_NEAR(c[0].y, 960 - 200, 1e-3);
    EXPECT_TRUE(rt.ContainsScreenPoint({540 + 90, 960 + 190}));   // inside the turned box
    EXPECT_FALSE(rt.ContainsScreenPoint({540 + 190, 960 + 90}));  // inside the unturned one
}

TEST(Canvas, ScalesWithTheWidthOrTheHeightOfAnOddScreen) {
    WidgetWorld w("frame 1 screen 1080 1080");
    w.world.RunFrame();
    SceneObject& object = w.AddCanvas("Canvas");
    Canvas& canvas = *object.GetComponent<Canvas>();
    EXPECT_FLOAT_EQ(canvas.scaleFactor(), 1.0f);
    EXPECT_EQ(canvas.rect(), (Rect{-540, -540, 1080, 1080}));
    canvas.SetMatchWidthOrHeight(1);
    EXPECT_FLOAT_EQ(canvas.scaleFactor(), 1080.0f / 1920.0f);
    EXPECT_FLOAT_EQ(canvas.rect().height, 1920.0f);
    EXPECT_EQ(canvas.pixelRect(), (Rect{0, 0, 1080, 1080}));
}

}  // namespace
}  // namespace engine
