// The widget trees are laid out once and kept until something in them changes. Each case below
// changes one thing after the cache is built; the next frame must draw what a tree laid out
// from nothing draws, and that must differ from the frame before.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/render/null/null_renderer.h"
#include "platform/render/render_system.h"
#include "platform/widgets/detail/widget_tree.h"

#include "tests/platform/widgets/widget_world.h"

namespace engine {
namespace {

using testing_widgets::At;
using testing_widgets::Stretch;
using testing_widgets::WidgetWorld;

// Two canvases: a panel with a group, a stretched label, a button and an icon below an object
// without a rectangle, a hidden image, a masked scroll row, a nested canvas; a cover in front.
struct Scene {
    // Declared first because members are initialised in declaration order, and the references
    // below all lead back to this world. They own nothing: once a case destroys an object or
    // component, the reference naming it dangles.
    WidgetWorld w;
    RenderSystem& render;
    SceneObject& back;
    SceneObject& front;
    SceneObject& panel;
    CanvasGroup& group;
    UiImage& frame;
    Text& label;
    Button& button;
    SceneObject& plain;
    UiImage& icon;
    UiImage& hidden;
    SceneObject& view;
    UiImage& row;
    Canvas& nested;
    Text& inner;
    UiImage& cover;

    // The order of creation is part of the setup. Under the panel it gives the siblings Label,
    // Button, Plain, Hidden, which is also their drawing order, so the icon is drawn after the
    // button until SiblingOrder puts Plain first. A parent has to exist before the widgets that
    // take it as an argument.
    explicit Scene(const std::string& script)
        : w(script),
          render(w.world.AddSystem<RenderSystem>(std::make_unique<NullRenderer>())),
          back(w.AddCanvas("Back", 0)),
          front(w.AddCanvas("Front", 1)),
          panel(w.AddWidget("Panel", back, At(100, 200, 400, 300))),
          group(panel.AddComponent<CanvasGroup>()),
          frame(panel.AddComponent<UiImage>()),
          label(w.AddWidget("Label", panel, Stretch()).AddComponent<Text>()),
          button(w.AddButton("Button", panel, At(10, 10, 100, 50), nullptr)),
          plain(w.world.CreateObject("Plain", &panel.transform())),
          icon(w.AddImage("Icon", plain, At(300, 200, 50, 50))),
          hidden(w.AddImage("Hidden", panel, At(0, 0, 20, 20))),
          view(w.AddWidget("View", back, At(600, 100, 200, 200))),
          row(w.AddImage("Row", view, At(0, 0, 200, 300))),
          nested(w.AddWidget("Nested", back, At(0, 1000, 300, 300)).AddComponent<Canvas>()),
          inner(w.AddWidget("Inner", nested.object(), Stretch()).AddComponent<Text>()),
          cover(w.AddImage("Cover", front, At(0, 1700, 1080, 220))) {
        // The row is 300 units tall in a view of 200, so the mask really cuts something off.
        view.AddComponent<RectMask>();
        label.SetText("Level 1");
        icon.SetSprite("star");
        // Kept out of the first frames so that ObjectShown has something to bring in.
        hidden.object().SetActive(false);
        inner.SetText("inside");
    }

    const std::vector<OverlayItem>& Drawn() const { return render.frame().overlay; }
};

struct Change {
    const char* name;
    // A plain function pointer: the lambdas in the table can capture nothing and reach what they
    // need through the Scene.
    void (*apply)(Scene&);
    void (*prepare)(Scene&) = nullptr;  // a frame before the snapshot, for changes that undo
    const char* script = "";            // input for the world, for changes from outside
};

// Holds no state. Each case builds its own Scene, so no remembered layout carries over from one
// case to the next.
class WidgetCache : public testing::TestWithParam<Change> {};

// The checks work together: equality with a fresh tree catches a stale cache, and inequality with
// the earlier frame catches a case whose change would not have shown anyway. The layout counter
// then catches the opposite mistake, a cache that is rebuilt without need.
TEST_P(WidgetCache, TheNextFrameDrawsTheChange) {
    Scene scene(GetParam().script);
    // Without a prepare step the change falls on frame 3, the frame that the ScreenSize script
    // names. A prepare step uses up frame 3, and the change is drawn in frame 4.
    scene.w.world.RunFrames(2);
    // Frame, label, button, icon, row, inner text and cover make seven. The hidden image is
    // inactive, and the view and the nested canvas have no graphic of their own.
    ASSERT_EQ(scene.Drawn().size(), 7u);
    if (GetParam().prepare != nullptr) {
        GetParam().prepare(scene);
        scene.w.world.RunFrame();
    }
    // A copy, not a reference: Drawn() refers to the render system's frame, which the next
    // RunFrame replaces.
    const std::vector<OverlayItem> before = scene.Drawn();

    GetParam().apply(scene);
    scene.w.world.RunFrame();
    // Read after the frame that took in the change, so the layout this change calls for is already
    // counted.
    const std::uint64_t layouts = scene.w.widgets.layouts();

    // A new tree remembers nothing, so its list is the right answer for the world as it now
    // stands.
    widgets::detail::WidgetTree fresh;
    EXPECT_EQ(scene.Drawn(), fresh.DrawItems());
    EXPECT_NE(scene.Drawn(), before) << "the change shows nowhere";

    scene.w.world.RunFrames(2);
    EXPECT_EQ(scene.w.widgets.layouts(), layouts) << "frames without a change lay out again";
}

// Cases whose change would be invisible in the starting scene carry a prepare step after the
// change: enabling a mask needs one that is off, and ignoring parent groups needs a dimmed parent.
// The case name becomes part of the test's name, so it must be unique and use just letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(
    Changes, WidgetCache,
    testing::Values(
        Change{"MoveTheTransform",
               [](Scene& s) {
                   // The move goes through the Transform and no RectTransform setter is called;
                   // the tree has to notice it all the same.
                   s.label.transform().SetLocalPosition({20, 30, 0});
               }},
        Change{"TurnTheParent",
               [](Scene& s) {
                   s.panel.transform().SetLocalEulerAngles({0, 0, 30});
               }},
        Change{"ScaleTheParent",
               [](Scene& s) {
                   s.panel.transform().SetLocalScale({2, 2, 1});
               }},
        Change{"ScaleAnObjectWithoutARectangle",
               [](Scene& s) {
                   // Plain draws nothing and has no rectangle, so the change can show in the icon
                   // below it and nowhere else.
                   s.plain.transform().SetLocalScale({0.5f, 0.5f, 1});
               }},
        Change{"ResizeTheParentOfAStretchedLabel",
               [](Scene& s) {
                   s.panel.GetComponent<RectTransform>()->SetSizeDelta({200, 80});
               }},
        // With the pivot at the far corner the anchors' lower end moves no Transform.
        Change{"AnchorMin",
               [](Scene& s) {
                   // The button grows to 100 + 0.5 * 400 = 300 units wide while its pivot stays
                   // where it is.
                   s.button.GetComponent<RectTransform>()->SetAnchorMin({-0.5f, 0});
               },
               [](Scene& s) {
                   s.button.GetComponent<RectTransform>()->SetPivot({1, 1});
               }},
        Change{"AnchorMax",
               [](Scene& s) {
                   // Here the pivot is the lower left corner, so the position holds again and the
                   // size grows to 100 + 0.5 * 400 = 300 by 50 + 1 * 300 = 350.
                   s.button.GetComponent<RectTransform>()->SetAnchorMax({0.5f, 1});
               }},
        Change{"Pivot",
               [](Scene& s) {
                   s.button.GetComponent<RectTransform>()->SetPivot({1, 1});
               }},
        Change{"AnchoredPosition",
               [](Scene& s) {
                   s.icon.rectTransform()->SetAnchoredPosition({-40, 12});
               }},
        Change{"Text", [](Scene& s) { s.label.SetText("Level 2"); }},
        Change{"FontSize", [](Scene& s) { s.label.SetFontSize(60); }},
        Change{"Alignment", [](Scene& s) { s.label.SetAlignment(TextAnchor::LowerRight); }},
        Change{"Bold", [](Scene& s) { s.inner.SetBold(true); }},
        Change{"Wrap", [](Scene& s) { s.inner.SetWrap(false); }},
        Change{"Colour",
               [](Scene& s) {
                   s.frame.SetColor({0, 1, 0, 1});
               }},
        Change{"Tint",
               [](Scene& s) {
                   s.row.SetTint({1, 0, 0, 1});
               }},
        Change{"Alpha", [](Scene& s) { s.cover.SetAlpha(0.25f); }},
        Change{"Sprite", [](Scene& s) { s.icon.SetSprite("moon"); }},
        Change{"PreserveAspect", [](Scene& s) { s.icon.SetPreserveAspect(true); }},
        Change{"ButtonTint", [](Scene& s) { s.button.SetInteractable(false); }},
        Change{"GroupAlpha", [](Scene& s) { s.group.SetAlpha(0.5f); }},
        Change{"GroupAdded", [](Scene& s) { s.view.AddComponent<CanvasGroup>().SetAlpha(0.5f); }},
        Change{"GroupDisabled", [](Scene& s) { s.group.SetEnabled(false); },
               [](Scene& s) { s.group.SetAlpha(0.5f); }},
        Change{"GroupEnabled", [](Scene& s) { s.group.SetEnabled(true); },
               [](Scene& s) {
                   // Lowered first because a group that dims nothing looks the same switched on or
                   // off.
                   s.group.SetAlpha(0.5f);
                   s.group.SetEnabled(false);
               }},
        Change{"GroupIgnoresParents", [](Scene& s) { s.group.SetIgnoreParentGroups(true); },
               [](Scene& s) { s.back.AddComponent<CanvasGroup>().SetAlpha(0.5f); }},
        Change{"GraphicDisabled", [](Scene& s) { s.frame.SetEnabled(false); }},
        Change{"ObjectHidden", [](Scene& s) { s.plain.SetActive(false); }},
        Change{"ObjectShown", [](Scene& s) { s.hidden.object().SetActive(true); }},
        Change{"CanvasDisabled",
               [](Scene& s) { s.front.GetComponent<Canvas>()->SetEnabled(false); }},
        Change{"NestedCanvasDisabled", [](Scene& s) { s.nested.SetEnabled(false); }},
        Change{"SortOrder", [](Scene& s) { s.back.GetComponent<Canvas>()->SetSortOrder(2); }},
        Change{"MatchWidthOrHeight",
               [](Scene& s) { s.back.GetComponent<Canvas>()->SetMatchWidthOrHeight(1); },
               [](Scene& s) {
                   // On the 1080 x 1920 screen the ratio is now 2 by width and 1 by height. With
                   // the default reference of 1080 x 1920 both are 1, and the switch would change
                   // nothing.
                   s.back.GetComponent<Canvas>()->SetReferenceResolution({540, 1920});
               }},
        Change{"ReferenceResolution",
               [](Scene& s) {
                   s.back.GetComponent<Canvas>()->SetReferenceResolution({540, 960});
               }},
        Change{"MaskAdded", [](Scene& s) { s.panel.AddComponent<RectMask>(); }},
        Change{"MaskDisabled",
               [](Scene& s) { s.view.GetComponent<RectMask>()->SetEnabled(false); }},
        Change{"MaskEnabled", [](Scene& s) { s.view.GetComponent<RectMask>()->SetEnabled(true); },
               [](Scene& s) { s.view.GetComponent<RectMask>()->SetEnabled(false); }},
        Change{"ImageAdded", [](Scene& s) { s.w.AddImage("New", s.panel, At(1, 2, 3, 4)); }},
        Change{"ComponentDestroyed", [](Scene& s) { Destroy(s.icon); }},
        Change{"ObjectDestroyed", [](Scene& s) { Destroy(s.plain); }},
        Change{"RectangleDestroyed",
               [](Scene& s) { Destroy(*s.label.GetComponent<RectTransform>()); }},
        // Built outside any canvas, so no part of it is enabled on the way in.
        Change{"ObjectMovedIn",
               [](Scene& s) {
                   // Looked up by name because the prepare step made it, and no Scene member
                   // refers to it.
                   s.w.world.Find("Holder")->transform().SetParent(&s.panel.transform(), false);
               },
               [](Scene& s) {
                   s.w.AddImage("Away", s.w.world.CreateObject("Holder"), At(0, 0, 30, 30));
               }},
        Change{"Reparented",
               [](Scene& s) { s.row.transform().SetParent(&s.panel.transform(), false); }},
        Change{"SiblingOrder", [](Scene& s) { s.plain.transform().SetAsFirstSibling(); }},
        Change{"ScreenSize", [](Scene&) {}, nullptr, "frame 3 screen 540 960\n"}),
    [](const auto& param) { return std::string(param.param.name); });

// Hit tests have to follow changes as the drawing does. The two taps hit the same point, first
// with the button moved under it, then with its graphic taken out of the hit test.
TEST(WidgetCache, PressesFindWidgetsWhereTheyAreNow) {
    WidgetWorld w("frame 3 tap 650 650\nframe 5 tap 650 650\n");
    SceneObject& canvas = w.AddCanvas("Canvas");
    int clicks = 0;
    Button& button = w.AddButton("Button", canvas, At(100, 100, 100, 100), &clicks);
    w.world.RunFrames(2);
    EXPECT_EQ(w.widgets.Raycast({650, 650}), nullptr);

    // From 100..200 to 600..700 on both axes, which puts the button under the tap of frame 3.
    button.transform().SetLocalPosition(button.transform().localPosition() + Vec3(500, 500, 0));
    w.world.RunFrames(2);
    EXPECT_EQ(clicks, 1);
    // The button takes presses through this graphic, so the tap of frame 5 finds nothing and the
    // count stays at 1.
    button.targetGraphic()->SetRaycastTarget(false);
    w.world.RunFrames(2);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(w.widgets.Raycast({650, 650}), nullptr);
}

}  // namespace
}  // namespace engine
