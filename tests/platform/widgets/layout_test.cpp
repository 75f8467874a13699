/*
 * Checks where rectangles end up on the screen, from anchors, pivot, size and position through the
 * canvas scale to pixels. Table-driven cases place one widget on a given screen, or change
 * something above a widget that has already answered once. Single tests cover moves through the
 * Transform, rotation with scale, and the choice between width and height on a screen of another
 * shape. Expected boxes are in pixels, sizes from rect() in canvas units.
 */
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
    // Corner 0 is the lower left and corner 2 the upper right, which describes the box just as
    // long as nothing is rotated.
    auto c = rt.GetScreenCorners();
    return {c[0].x, c[0].y, c[2].x, c[2].y};
}

struct LayoutCase {
    const char* name;
    Vec2 screen;
    // In order: lower anchor, upper anchor, pivot, size delta, anchored position. The size is the
    // delta plus the part of the parent between the anchors: a delta of -40 between anchors 0 and
    // 1 on a width of 1080 gives 1040.
    Layout layout;
    // Left, bottom, right, top in screen pixels, as Box returns them.
    std::array<float, 4> box;
};

class RectLayout : public testing::TestWithParam<LayoutCase> {};

TEST_P(RectLayout, PlacesTheWidgetOnTheScreen) {
    const LayoutCase& c = GetParam();
    // The casts to int keep decimals out of the script, since to_string would write a float as
    // 1080.000000.
    WidgetWorld w("frame 1 screen " + std::to_string(int(c.screen.x)) + " " +
                  std::to_string(int(c.screen.y)));
    // The canvas is added after this frame, so it meets the new screen size from the start. The
    // box is then asked for without another frame.
    w.world.RunFrame();
    SceneObject& canvas = w.AddCanvas("Canvas");
    SceneObject& widget = w.AddWidget("W", canvas, c.layout);
    EXPECT_EQ(Box(*widget.GetComponent<RectTransform>()), c.box);
}

// TopBarBelowTheEdge, worked through: the anchors lie on the upper edge at 1920 and the pivot is
// the bar's own top, so the top is 1920 - 50 = 1870 and the bottom 1870 - 300 = 1570. The
// half-size cases repeat earlier layouts with each pixel value halved, as 440 becomes 220.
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
    // Hung from the panel's upper left corner at (100, 300): the pivot lands on (110, 290), and
    // the width is 400 - 20 = 380, which ends at 490.
    SceneObject& bar = w.AddWidget("Bar", panel, {{0, 1}, {1, 1}, {0, 1}, {-20, 50}, {10, -10}});
    auto& barRt = *bar.GetComponent<RectTransform>();
    EXPECT_EQ(Box(barRt), (std::array<float, 4>{110, 240, 490, 290}));

    // Moving the Transform (as a tween does) moves the widget and its anchored position.
    bar.transform().SetLocalPosition(bar.transform().localPosition() + Vec3(5, -7, 0));
    EXPECT_EQ(barRt.anchoredPosition(), Vec2(15, -17));
    EXPECT_EQ(Box(barRt), (std::array<float, 4>{115, 233, 495, 283}));

    // Growing the parent keeps the anchored position: the bar stays at its top and stretches.
    panelRt.SetSizeDelta({600, 300});
    // The panel's top is now at 400, so the bar's top is 400 - 17 = 383. Its width is 600 - 20 =
    // 580, from 115 to 695.
    EXPECT_EQ(barRt.anchoredPosition(), Vec2(15, -17));
    EXPECT_EQ(Box(barRt), (std::array<float, 4>{115, 333, 695, 383}));
    EXPECT_EQ(barRt.rect().width, 580.0f);
}

// A widget remembers its layout between questions; every change above it that moves its
// rectangle must show in the next answer. Fill is stretched (20 units of margin) below an
// object without a rectangle on a 400 x 200 panel; Wide fills the canvas.
struct AboveCase {
    const char* name;
    void (*apply)(WidgetWorld&, SceneObject& canvas, SceneObject& panel, SceneObject& plain,
                  SceneObject& fill);
    // Input for the world, used where the change is a new screen size.
    const char* script;
    Vec2 fillSize;
    Vec2 fillCorner;  // its lower left on the screen
    // Wide hangs on the canvas directly, so it shows whether the canvas itself changed size.
    Vec2 wideSize;
};

class LayoutAnswers : public testing::TestWithParam<AboveCase> {};

TEST_P(LayoutAnswers, FollowEveryChangeAbove) {
    const AboveCase& c = GetParam();
    WidgetWorld w(c.script);
    SceneObject& canvas = w.AddCanvas("Canvas");
    SceneObject& panel = w.AddWidget("Panel", canvas, At(100, 100, 400, 200));
    SceneObject& plain = w.world.CreateObject("Plain", &panel.transform());
    // The delta of -20 is shared by both sides, 10 units each, which puts the corner at 100 + 10 =
    // 110.
    const Layout stretched{{0, 0}, {1, 1}, {.5f, .5f}, {-20, -20}, {0, 0}};
    auto& fill = *w.AddWidget("Fill", plain, stretched).GetComponent<RectTransform>();
    auto& wide = *w.AddWidget("Wide", canvas, Stretch()).GetComponent<RectTransform>();
    // Frame 1. The change is answered after frame 2, the frame the ScreenSquare script names.
    w.world.RunFrame();
    // These questions are part of the test: they make the widgets remember a layout, which the
    // change must then replace.
    ASSERT_EQ(fill.rect().size(), Vec2(380, 180));
    ASSERT_EQ(Box(fill)[0], 110.0f);
    ASSERT_EQ(wide.rect().size(), Vec2(1080, 1920));

    c.apply(w, canvas, panel, plain, fill.object());
    w.world.RunFrame();
    EXPECT_EQ(fill.rect().size(), c.fillSize);
    const std::array<float, 4> box = Box(fill);
    EXPECT_EQ(Vec2(box[0], box[1]), c.fillCorner);
    EXPECT_EQ(wide.rect().size(), c.wideSize);
}

// In ScreenSquare the width is unchanged, so the scale stays 1 and Fill keeps its place; just the
// canvas gets shorter, from 1920 to 1080 units.
INSTANTIATE_TEST_SUITE_P(
    Cases, LayoutAnswers,
    testing::Values(
        AboveCase{"PanelResized",
                  [](WidgetWorld&, SceneObject&, SceneObject& panel, SceneObject&, SceneObject&) {
                      panel.GetComponent<RectTransform>()->SetSizeDelta({600, 300});
                  },
                  "",
                  {580, 280},
                  {110, 110},
                  {1080, 1920}},
        // The object without a rectangle passes its parent's through: Fill stays in place.
        AboveCase{"PlainMoved",
                  [](WidgetWorld&, SceneObject&, SceneObject&, SceneObject& plain, SceneObject&) {
                      plain.transform().SetLocalPosition({5, 5, 0});
                  },
                  "",
                  {380, 180},
                  {110, 110},
                  {1080, 1920}},
        AboveCase{"RectangleAddedAbove",
                  [](WidgetWorld&, SceneObject&, SceneObject&, SceneObject& plain, SceneObject&) {
                      // The panel's centre is (300, 200), so the new rectangle starts at (250,
                      // 150). Fill now stretches over that one: 100 - 20 = 80 units, starting 10
                      // further in at (260, 160).
                      plain.AddComponent<RectTransform>();  // 100 x 100 at the panel's centre
                  },
                  "",
                  {80, 80},
                  {260, 160},
                  {1080, 1920}},
        AboveCase{
            "Reparented",
            [](WidgetWorld& w, SceneObject& canvas, SceneObject&, SceneObject&, SceneObject& fill) {
                // Fill keeps its anchors and margins under the new parent, so it becomes 1000 - 20
                // = 980 units wide, 10 in from the corner.
                SceneObject& big = w.AddWidget("Big", canvas, At(0, 0, 1000, 1000));
                fill.transform().SetParent(&big.transform(), false);
            },
            "",
            {980, 980},
            {10, 10},
            {1080, 1920}},
        AboveCase{"ScreenSquare",
                  [](WidgetWorld&, SceneObject&, SceneObject&, SceneObject&, SceneObject&) {},
                  "frame 2 screen 1080 1080\n",
                  {380, 180},
                  {110, 110},
                  {1080, 1080}},
        AboveCase{"ReferenceResolution",
                  [](WidgetWorld&, SceneObject& canvas, SceneObject&, SceneObject&, SceneObject&) {
                      // The scale becomes 1080 / 540 = 2. Fill's size in units is unchanged while
                      // its corner doubles from 110 to 220 pixels.
                      canvas.GetComponent<Canvas>()->SetReferenceResolution({540, 960});
                  },
                  "",
                  {380, 180},
                  {220, 220},
                  {540, 960}}),
    [](const auto& param) { return std::string(param.param.name); });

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
    // Compared with a tolerance because the rotation goes through rounded sines and cosines.
    EXPECT_NEAR(c[0].y, 960 - 200, 1e-3);
    // Turned, the box reaches 100 pixels sideways and 200 up and down from (540, 960). The two
    // points swap their offsets, so a hit test that ignored the rotation would get both wrong.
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
