/*
 * Checks which widget a pointer reaches and when that becomes a click. Scripted taps, presses and
 * touches enter the world frame by frame, the widgets look for the topmost graphic under the
 * pointer, and a button calls its listeners when press and release both fall on it. Other tests
 * call Raycast directly, or ask Input whether a pointer is over a widget. Widgets have to be in
 * place before the frame in which their script acts.
 */
#include <string>

#include <gtest/gtest.h>

#include "platform/core/log.h"
#include "platform/core/reflection.h"

#include "tests/platform/widgets/widget_world.h"

namespace engine {
namespace {

using testing_widgets::At;
using testing_widgets::WidgetWorld;

// A tap on the button, a press that slides off before its release, a press that starts
// elsewhere and ends on the button.
const char* const kThreeTaps =
    "frame 2 tap 150 150\n"
    "frame 5 press 150 150\nframe 6 move 400 400\nframe 7 release\n"
    "frame 9 press 400 400\nframe 10 move 150 150\nframe 11 release\n";

// Of the three gestures, the first alone begins and ends within 100..200, so one click is
// expected.
TEST(ButtonRouting, OnlyAPressAndReleaseOnTheButtonClicks) {
    WidgetWorld w(kThreeTaps);
    SceneObject& canvas = w.AddCanvas("Canvas");
    int clicks = 0;
    w.AddButton("Button", canvas, At(100, 100, 100, 100), &clicks);
    // One frame more than the script's last entry, the release in frame 11.
    w.world.RunFrames(12);
    EXPECT_EQ(clicks, 1);
}

// Things that keep a tap on the button from clicking it, and one that does not.
struct Blocker {
    const char* name;
    void (*apply)(WidgetWorld&, SceneObject& canvas, Button& button);
    // Expected count: 0 if the change keeps the tap from the button, 1 if the tap still gets
    // through.
    int clicks;
};

class ButtonClicks : public testing::TestWithParam<Blocker> {};

// The tap is the same in each case and the change is applied before the first frame, so a
// different count comes from the change alone.
TEST_P(ButtonClicks, DependOnWhatIsAboveAndAroundTheButton) {
    WidgetWorld w("frame 2 tap 150 150\n");
    SceneObject& canvas = w.AddCanvas("Canvas");
    int clicks = 0;
    Button& button = w.AddButton("Button", canvas, At(100, 100, 100, 100), &clicks);
    GetParam().apply(w, canvas, button);
    w.world.RunFrames(4);
    EXPECT_EQ(clicks, GetParam().clicks);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ButtonClicks,
    testing::Values(
        Blocker{"Nothing", [](WidgetWorld&, SceneObject&, Button&) {}, 1},
        Blocker{"NotInteractable",
                [](WidgetWorld&, SceneObject&, Button& b) { b.SetInteractable(false); }, 0},
        Blocker{"GroupNotInteractable",
                [](WidgetWorld&, SceneObject& canvas, Button&) {
                    // The group is on the canvas, not on the button, so the setting has to be
                    // inherited.
                    canvas.AddComponent<CanvasGroup>().SetInteractable(false);
                },
                0},
        Blocker{"CanvasDisabled",
                [](WidgetWorld&, SceneObject& canvas, Button&) {
                    canvas.GetComponent<Canvas>()->SetEnabled(false);
                },
                0},
        Blocker{"ButtonHidden",
                [](WidgetWorld&, SceneObject&, Button& b) { b.object().SetActive(false); }, 0},
        Blocker{"ImageLaterInTheTreeCoversIt",
                [](WidgetWorld& w, SceneObject& canvas, Button&) {
                    // A later sibling lies on top, and this one fills the whole canvas. It has no
                    // button, but it takes the tap all the same.
                    w.AddImage("Cover", canvas, At(0, 0, 1080, 1920));
                },
                0},
        Blocker{"CoverTakesNoRaycasts",
                [](WidgetWorld& w, SceneObject& canvas, Button&) {
                    w.AddImage("Cover", canvas, At(0, 0, 1080, 1920)).SetRaycastTarget(false);
                },
                1},
        Blocker{"CoverUnderAGroupThatLetsThrough",
                [](WidgetWorld& w, SceneObject& canvas, Button&) {
                    UiImage& cover = w.AddImage("Cover", canvas, At(0, 0, 1080, 1920));
                    // The image is still a raycast target here; its group is what lets the tap
                    // through.
                    cover.object().AddComponent<CanvasGroup>().SetBlocksRaycasts(false);
                },
                1},
        Blocker{"CoverOnACanvasBelow",
                [](WidgetWorld& w, SceneObject&, Button&) {
                    // Added later than the button's canvas but sorted below it: the sort order
                    // decides between canvases.
                    w.AddImage("Cover", w.AddCanvas("Under", -1), At(0, 0, 1080, 1920));
                },
                1},
        Blocker{"CoverOnACanvasAbove",
                [](WidgetWorld& w, SceneObject&, Button&) {
                    w.AddImage("Cover", w.AddCanvas("Over", 1), At(0, 0, 1080, 1920));
                },
                0},
        Blocker{"ButtonOutsideItsMask",
                [](WidgetWorld& w, SceneObject& canvas, Button& b) {
                    SceneObject& view = w.AddWidget("View", canvas, At(300, 300, 200, 200));
                    view.AddComponent<RectMask>();
                    // Passing true keeps the button where it is on the screen, still under the tap
                    // at (150, 150). The view covers 300..500, so the mask clips the button away
                    // there.
                    b.transform().SetParent(&view.transform(), true);
                },
                0}),
    [](const auto& param) { return std::string(param.param.name); });

TEST(ButtonRouting, ClicksFromDataCallTheNamedOperation) {
    struct Panel : Behaviour {
        int shown = 0;
        void Show() { ++shown; }
    };
    // Listeners from data find an operation by its registered name. Hide is left out on purpose,
    // to get the error checked below.
    TypeRegistry::Register<Panel>("RoutingTestPanel").Operation("Show", &Panel::Show);
    // Has to exist before the button wakes, as that is when the error is logged.
    LogCapture capture;
    WidgetWorld w("frame 2 tap 150 150\n");
    SceneObject& canvas = w.AddCanvas("Canvas");
    Panel& panel = canvas.AddComponent<Panel>();
    SceneObject& object = w.AddWidget("Button", canvas, At(100, 100, 100, 100));
    object.AddComponent<UiImage>();
    // Listeners exist before Awake when a scene file sets them; an inactive object delays Awake.
    object.SetActive(false);
    Button& button = object.AddComponent<Button>();
    button.AddDataListener(Ref<Component>(&panel), "Show");
    // The second listener, which the message counts from 0 as listener 1.
    button.AddDataListener(Ref<Component>(&panel), "Hide");
    std::vector<std::string> order;
    // Records the panel's count at the moment it runs, so "code after 1" proves that Show had been
    // called before it.
    button.onClick.AddListener(
        [&] { order.push_back("code after " + std::to_string(panel.shown)); });
    // Wakes the button, which looks up its data listeners now. The bad name is reported here,
    // before there is a click.
    object.SetActive(true);
    EXPECT_TRUE(capture.Contains(LogLevel::Error,
                                 "click listener 1: RoutingTestPanel has no operation 'Hide'"));

    w.world.RunFrames(4);
    // The listener that could not be resolved keeps neither Show nor the code listener from
    // running.
    EXPECT_EQ(panel.shown, 1);
    EXPECT_EQ(order, (std::vector<std::string>{"code after 1"}));
}

TEST(WidgetQuery, InputAsksTheWidgetsWhetherThePointerIsOverOne) {
    WidgetWorld w("frame 2 touch 0 down 150 150\nframe 2 touch 1 down 900 900\n");
    SceneObject& canvas = w.AddCanvas("Canvas");
    w.AddImage("Panel", canvas, At(100, 100, 100, 100));
    // Lies under touch 1 at (900, 900), but being no raycast target it must not count as a widget
    // there.
    w.AddImage("Decoration", canvas, At(800, 800, 200, 200)).SetRaycastTarget(false);
    w.world.RunFrames(2);
    EXPECT_TRUE(Input::IsPointerOverWidget());
    EXPECT_TRUE(Input::IsPointerOverWidget(0));
    EXPECT_FALSE(Input::IsPointerOverWidget(1));
    // Child 0 is Panel, the first image added to the canvas.
    EXPECT_EQ(w.widgets.Raycast({150, 150}),
              canvas.transform().GetChild(0)->object().GetComponent<UiImage>());
}

// The hit test takes a widget's edges and its mask's edges as inside (buttons that touch share
// their border, and the press goes to the one on top).
TEST(WidgetQuery, EdgesTakeThePointerAndASharedOneGoesToTheWidgetOnTop) {
    WidgetWorld w;
    SceneObject& canvas = w.AddCanvas("Canvas");
    UiImage& left = w.AddImage("Left", canvas, At(100, 100, 100, 100));
    UiImage& right = w.AddImage("Right", canvas, At(200, 100, 100, 100));
    SceneObject& view = w.AddWidget("View", canvas, At(500, 100, 100, 100));
    view.AddComponent<RectMask>();
    UiImage& row = w.AddImage("Row", view, At(0, 0, 100, 300));  // taller than its view
    EXPECT_EQ(w.widgets.Raycast({100, 100}), &left);             // lower left corner
    EXPECT_EQ(w.widgets.Raycast({150, 200}), &left);             // upper edge
    // Both boxes contain x = 200. Right was added later and so lies on top.
    EXPECT_EQ(w.widgets.Raycast({200, 150}), &right);            // the shared edge: the later one
    EXPECT_EQ(w.widgets.Raycast({300, 200}), &right);            // upper right corner
    EXPECT_EQ(w.widgets.Raycast({300.5f, 150}), nullptr);
    EXPECT_EQ(w.widgets.Raycast({600, 200}), &row);        // the mask's upper right corner
    // The row reaches up to 400 but the mask ends at 200, so half a unit above that edge there is
    // nothing to hit.
    EXPECT_EQ(w.widgets.Raycast({550, 200.5f}), nullptr);  // the row, clipped away
}

}  // namespace
}  // namespace engine
