#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/platform/widgets/widget_world.h"

namespace engine {
namespace {

using testing_widgets::At;
using testing_widgets::Layout;
using testing_widgets::WidgetWorld;

// A 400 x 600 viewport at (100, 100) with a 2000 tall list anchored to its top, as the level
// selector has it: the content's anchored y grows as the list scrolls down.
struct ListWorld : WidgetWorld {
    ScrollRect* scroll = nullptr;
    RectTransform* content = nullptr;
    std::vector<float> reported;  // normalized vertical position at every value-changed

    explicit ListWorld(const std::string& script, ScrollRect::MovementType movement)
        : WidgetWorld(script) {
        SceneObject& canvas = AddCanvas("Canvas");
        SceneObject& view = AddWidget("Scroll", canvas, At(100, 100, 400, 600));
        view.AddComponent<UiImage>();
        view.AddComponent<RectMask>();
        SceneObject& list =
            AddWidget("Content", view, Layout{{0, 1}, {1, 1}, {0.5f, 1}, {0, 2000}, {0, 0}});
        content = list.GetComponent<RectTransform>();
        scroll = &view.AddComponent<ScrollRect>();
        scroll->content = Ref<RectTransform>(content);
        scroll->horizontal = false;
        scroll->movementType = movement;
        scroll->onValueChanged.AddListener([this](Vec2 p) { reported.push_back(p.y); });
    }
    float y() const { return content->anchoredPosition().y; }
};

TEST(ScrollRect, ContentFollowsTheFingerAndEveryMoveIsReported) {
    ListWorld w("frame 2 drag 300 400 330 700 6\n", ScrollRect::MovementType::Elastic);
    w.scroll->inertia = false;
    w.world.RunFrames(7);
    EXPECT_FLOAT_EQ(w.y(), 250.0f);  // five of the six steps so far, from the press point
    EXPECT_EQ(w.content->anchoredPosition().x, 0.0f);  // not a horizontal list
    w.world.RunFrames(3);
    EXPECT_FLOAT_EQ(w.y(), 300.0f);
    ASSERT_EQ(w.reported.size(), 6u);  // one per frame of motion
    EXPECT_NEAR(w.reported.back(), (2000.0f - 600.0f - 300.0f) / 1400.0f, 1e-5);
    EXPECT_NEAR(w.scroll->verticalNormalizedPosition(), 1100.0f / 1400.0f, 1e-5);
}

TEST(ScrollRect, InertiaCarriesAFlingOnAndDiesAway) {
    ListWorld w("frame 2 drag 300 200 300 500 3\n", ScrollRect::MovementType::Elastic);
    w.world.RunFrames(5);  // released in frame 5
    float atRelease = w.y();
    EXPECT_GT(w.scroll->velocity().y, 0.0f);
    w.world.RunFrame();
    float after = w.y();
    EXPECT_GT(after, atRelease);
    w.world.RunFrames(600);
    EXPECT_EQ(w.scroll->velocity(), Vec2(0, 0));
    EXPECT_GT(w.y(), after);
    EXPECT_LE(w.y(), 1400.0f);  // whatever the fling, it ends in bounds
    std::size_t count = w.reported.size();
    w.world.RunFrames(5);
    EXPECT_EQ(w.reported.size(), count);  // at rest nothing is reported
}

TEST(ScrollRect, ElasticPullPastTheTopGivesWayThenSpringsBack) {
    ListWorld w("frame 2 drag 300 600 300 300 5\n", ScrollRect::MovementType::Elastic);
    w.world.RunFrames(6);
    float pulled = w.y();
    EXPECT_LT(pulled, 0.0f);
    EXPECT_GT(pulled, -300.0f);  // less than the finger went
    w.world.RunFrames(60);
    EXPECT_EQ(w.y(), 0.0f);
    EXPECT_FLOAT_EQ(w.reported.back(), 1.0f);  // at the top
}

TEST(ScrollRect, ClampedContentSetOutOfRangeByCodeComesBackAtOnceAndIsReported) {
    ListWorld w("", ScrollRect::MovementType::Clamped);
    w.world.RunFrame();
    w.content->SetAnchoredPosition({0, 5000});  // a jump to a row past the end
    w.world.RunFrame();
    EXPECT_EQ(w.y(), 1400.0f);
    ASSERT_EQ(w.reported.size(), 1u);
    EXPECT_FLOAT_EQ(w.reported[0], 0.0f);  // the bottom

    w.scroll->SetNormalizedPosition({0, 0.5f});
    EXPECT_FLOAT_EQ(w.y(), 700.0f);
}

TEST(ScrollRect, ADragStartedOnAButtonScrollsInsteadOfClicking) {
    ListWorld w(
        "frame 2 drag 300 650 300 450 4\n"  // down, from the first row's button
        "frame 10 tap 300 650\n",
        ScrollRect::MovementType::Unrestricted);
    int clicks = 0;
    SceneObject& list = w.content->object();
    w.AddButton("Row0", list, Layout{{0, 1}, {1, 1}, {0.5f, 1}, {0, 100}, {0, 0}}, &clicks);
    w.scroll->inertia = false;
    w.world.RunFrames(7);
    EXPECT_EQ(clicks, 0);
    EXPECT_FLOAT_EQ(w.y(), -200.0f);
    w.content->SetAnchoredPosition({0, 0});
    w.world.RunFrames(5);
    EXPECT_EQ(clicks, 1);
}

}  // namespace
}  // namespace engine
