/*
 * Checks the list of overlay items that a widget tree turns into: which widgets appear, in what
 * order, and with what colour, place and clip. The first two tests ask the widget system for the
 * list directly; the last runs a frame and reads the items from the render system. An item keeps
 * its rectangle in the widget's own units around the pivot, and its transform carries that to
 * screen pixels, while a clip is already in pixels.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/render/null/null_renderer.h"
#include "platform/render/render_system.h"

#include "tests/platform/widgets/widget_world.h"

namespace engine {
namespace {

using testing_widgets::At;
using testing_widgets::WidgetWorld;

// The fourth component is 1 so that the matrix's translation counts. The result is not divided by
// w.
Vec2 ToScreen(const OverlayItem& item, Vec2 local) {
    Vec4 p = item.transform * Vec4(local, 0, 1);
    return {p.x, p.y};
}

TEST(DrawItems, ListWhatIsShownBackToFrontWithItsEffectiveLook) {
    // The screen size arrives as input in frame 1, so that frame has to run first. 540 pixels for
    // 1080 units give a scale of 0.5.
    WidgetWorld w("frame 1 screen 540 960\n");
    w.world.RunFrame();
    // Added before the canvas it covers, so that order of creation cannot pass for sort order.
    SceneObject& top = w.AddCanvas("Top", 5);
    SceneObject& back = w.AddCanvas("Back", 0);
    w.AddImage("Backdrop", back, At(0, 0, 1080, 1920)).SetSprite("sky");

    SceneObject& panel = w.AddWidget("Panel", top, At(100, 200, 400, 300));
    panel.AddComponent<CanvasGroup>().SetAlpha(0.5f);
    UiImage& frame = panel.AddComponent<UiImage>();
    frame.SetColor({1, 0, 0, 0.8f});
    SceneObject& label = w.AddWidget("Label", panel, At(10, 10, 380, 80));
    Text& text = label.AddComponent<Text>();
    text.SetText("Level 11");
    text.SetFontSize(48);
    text.SetAlignment(TextAnchor::MiddleCenter);
    int clicks = 0;
    Button& off = w.AddButton("Off", panel, At(10, 100, 100, 100), &clicks);
    off.SetInteractable(false);
    // This image and the next must stay out of the list, one through its object and one through
    // its component.
    w.AddImage("Hidden", panel, At(0, 0, 10, 10)).object().SetActive(false);
    w.AddImage("Disabled", panel, At(0, 0, 10, 10)).SetEnabled(false);
    w.world.RunFrame();  // buttons tint their graphic in LateUpdate

    const std::vector<OverlayItem>& items = w.widgets.DrawItems();
    // Backdrop, panel image, label and button.
    ASSERT_EQ(items.size(), 4u);

    EXPECT_EQ(items[0].sprite, "sky");  // the lower canvas first

    EXPECT_EQ(items[1].kind, OverlayItem::Kind::Quad);
    EXPECT_FLOAT_EQ(items[1].color.a, 0.4f);  // 0.8 times the group's 0.5
    // The panel's corners at half scale: (100, 200) .. (500, 500) become (50, 100) .. (250, 250).
    EXPECT_EQ(ToScreen(items[1], items[1].rect.min()), Vec2(50, 100));
    EXPECT_EQ(ToScreen(items[1], items[1].rect.max()), Vec2(250, 250));

    EXPECT_EQ(items[2].kind, OverlayItem::Kind::Text);
    EXPECT_EQ(items[2].text, "Level 11");
    // The font size stays in canvas units on the half-size screen; the scale is in the transform.
    EXPECT_EQ(items[2].fontSize, 48.0f);
    EXPECT_EQ(items[2].horizontal, HorizontalAlign::Center);
    EXPECT_EQ(items[2].vertical, VerticalAlign::Middle);
    // The label starts at (100 + 10, 200 + 10) = (110, 210) units, halved to pixels.
    EXPECT_EQ(ToScreen(items[2], items[2].rect.min()), Vec2(55, 105));

    Color disabled = off.disabledColor;
    EXPECT_FLOAT_EQ(items[3].color.r, disabled.r);
    // The group sits on the panel, yet its 0.5 also reaches the button below it.
    EXPECT_FLOAT_EQ(items[3].color.a, disabled.a * 0.5f);
    EXPECT_FALSE(items[3].clip.has_value());
}

// Nested masks intersect: the view covers 100..300 by 100..400 and Inner 100..300 by 100..200,
// which leaves 200 x 100 at (100, 100). The row spans 50 to 150 in height, so its lower half is
// cut off.
TEST(DrawItems, AMaskClipsWhatIsBelowIt) {
    WidgetWorld w;
    SceneObject& canvas = w.AddCanvas("Canvas");
    SceneObject& view = w.AddWidget("View", canvas, At(100, 100, 200, 300));
    view.AddComponent<RectMask>();
    SceneObject& inner = w.AddWidget("Inner", view, At(0, 0, 200, 100));
    inner.AddComponent<RectMask>();
    w.AddImage("Row", inner, At(0, -50, 200, 100));

    // No frame has run, so the list is made on request.
    const std::vector<OverlayItem>& items = w.widgets.DrawItems();
    ASSERT_EQ(items.size(), 1u);
    ASSERT_TRUE(items[0].clip.has_value());
    EXPECT_EQ(*items[0].clip, (Rect{100, 100, 200, 100}));
    Graphic* row = w.widgets.Raycast({150, 120});
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->object().name(), "Row");
    EXPECT_EQ(w.widgets.Raycast({150, 70}), nullptr);  // on the row, but clipped away
}

TEST(DrawItems, ReachTheRenderedFrameAsOverlayItems) {
    WidgetWorld w;
    auto& render = w.world.AddSystem<RenderSystem>(std::make_unique<NullRenderer>());
    SceneObject& canvas = w.AddCanvas("Canvas");
    SceneObject& view = w.AddWidget("View", canvas, At(100, 100, 200, 300));
    view.AddComponent<RectMask>();
    UiImage& icon = w.AddImage("Icon", view, At(0, 0, 50, 50));
    icon.SetSprite("star");
    icon.SetPreserveAspect(true);
    Text& label = w.AddWidget("Label", view, At(0, 60, 200, 40)).AddComponent<Text>();
    label.SetText("3 - C");
    label.SetAlignment(TextAnchor::LowerRight);
    label.SetBold(true);
    label.SetWrap(false);
    w.world.RunFrame();

    const auto& overlay = render.frame().overlay;
    // The view has a mask but no graphic, so it adds no item of its own.
    ASSERT_EQ(overlay.size(), 2u);
    EXPECT_EQ(overlay[0].kind, OverlayItem::Kind::Quad);
    EXPECT_EQ(overlay[0].sprite, "star");
    EXPECT_TRUE(overlay[0].preserveAspect);
    EXPECT_EQ(overlay[0].rect, (Rect{0, 0, 50, 50}));  // pivot at its lower left
    Vec4 corner = overlay[0].transform * Vec4(0, 0, 0, 1);
    EXPECT_EQ(Vec2(corner.x, corner.y), Vec2(100, 100));
    // In screen pixels, unlike the rect above, which starts at 0 because it is measured from the
    // pivot.
    EXPECT_EQ(overlay[0].clip, (Rect{100, 100, 200, 300}));
    EXPECT_EQ(overlay[1].kind, OverlayItem::Kind::Text);
    EXPECT_EQ(overlay[1].text, "3 - C");
    EXPECT_EQ(overlay[1].horizontal, HorizontalAlign::Right);
    EXPECT_EQ(overlay[1].vertical, VerticalAlign::Bottom);
    EXPECT_TRUE(overlay[1].bold);
    EXPECT_FALSE(overlay[1].wrap);
}

}  // namespace
}  // namespace engine
