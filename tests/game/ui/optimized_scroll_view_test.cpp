#include "game/ui/optimized_scroll_view.h"

#include <algorithm>
#include <random>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "platform/core/log.h"

#include "tests/game/ui/list_world.h"

namespace Corvane {
namespace {

using engine::ScrollRect;
using engine::Vec2;
using testing_ui::Axis;
using testing_ui::RecordingItem;
using testing_ui::TestListX;
using testing_ui::TestListY;

using VerticalList = testing_ui::ListWorld<TestListY, RecordingItem>;
using HorizontalList = testing_ui::ListWorld<TestListX, RecordingItem>;
using Shown = std::vector<std::pair<int, Vec2>>;

// What a list must show with its content moved `offset` along it: every row that the viewport
// touches, clamped to the rows, each at its own place.
Shown Expected(Axis axis, float viewSize, float rowSize, int rows, float offset) {
    Shown shown;
    if (rows < 1)
        return shown;
    const double at = offset;
    const int first = std::clamp(static_cast<int>(at / rowSize), 0, rows - 1);
    const int last = std::clamp(static_cast<int>((at + viewSize) / rowSize), 0, rows - 1);
    for (int row = first; row <= last; ++row) {
        const float along = rowSize * static_cast<float>(row);
        shown.emplace_back(row, axis == Axis::Vertical ? Vec2{0, -along} : Vec2{along, 0});
    }
    return shown;
}

VerticalList& Built(VerticalList& w, int rows) {
    w.list->rows = rows;
    w.world.RunFrame();
    return w;
}

struct PoolCase {
    const char* name;
    float viewSize;
    float rowSize;
    int placed;  // item views already in the content, the template included
    std::size_t views;
};

class ScrollViewPool : public ::testing::TestWithParam<PoolCase> {};

// As many views as fit, rounded half to even, plus two; views placed in the scene count, and a
// long scroll makes none.
TEST_P(ScrollViewPool, HoldsAsManyViewsAsFitPlusTwo) {
    const PoolCase& c = GetParam();
    VerticalList w(Axis::Vertical, c.viewSize, c.rowSize);
    for (int k = 1; k < c.placed; ++k)
        engine::World::Current().Instantiate(w.row->object(), &w.content->transform());
    Built(w, 1000);
    EXPECT_EQ(w.Items().size(), c.views);
    for (float y = 0; y < 20000; y += 37)
        w.ScrollTo({0, y});
    EXPECT_EQ(w.Items().size(), c.views);
}

INSTANTIATE_TEST_SUITE_P(Cases, ScrollViewPool,
                         ::testing::Values(PoolCase{"Exact", 600, 100, 1, 8},
                                           PoolCase{"BelowHalf", 640, 100, 1, 8},
                                           PoolCase{"AboveHalf", 660, 100, 1, 9},
                                           PoolCase{"HalfToEvenDown", 650, 100, 1, 8},
                                           PoolCase{"HalfToEvenUp", 750, 100, 1, 10},
                                           PoolCase{"SomePlaced", 600, 100, 3, 8},
                                           PoolCase{"MorePlacedThanNeeded", 600, 100, 11, 11}),
                         [](const auto& param) { return std::string(param.param.name); });

struct EdgeCase {
    const char* name;
    int rows;
    float offset;  // the content's anchored y
};

class ScrollViewEdges : public ::testing::TestWithParam<EdgeCase> {};

TEST_P(ScrollViewEdges, ShowsTheRowsTheViewportTouchesClamped) {
    const EdgeCase& c = GetParam();
    VerticalList w(Axis::Vertical, 600, 100);
    Built(w, c.rows);
    w.ScrollTo({0, c.offset});
    EXPECT_EQ(w.Shown(), Expected(Axis::Vertical, 600, 100, c.rows, c.offset));
    EXPECT_EQ(w.Items().size(), 8u);  // whatever the row count
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ScrollViewEdges,
    ::testing::Values(EdgeCase{"ZeroRows", 0, 250},            // nothing, whatever the scroll
                      EdgeCase{"FewerRowsThanViews", 3, 0},    // rows 0 to 2, five views idle
                      EdgeCase{"PastTheEnd", 50, 4650},        // rows 46 to 49
                      EdgeCase{"PulledPastTheTop", 50, -250},  // rows 0 to 3
                      EdgeCase{"Middle", 50, 1234}),
    [](const auto& param) { return std::string(param.param.name); });

TEST(ScrollView, AScrollOfFewerRowsThanFitShiftsAndOneOfAsManyLaysOutAfresh) {
    VerticalList w(Axis::Vertical, 600, 100);  // 7 rows fit, partly: a jump of 7 is afresh
    Built(w, 100);
    const auto fills = [&w] {
        std::vector<std::pair<int, int>> f;
        for (RecordingItem* item : w.Items())
            if (item->object().activeSelf())
                f.emplace_back(item->shownIndex, item->fills);
        std::sort(f.begin(), f.end());
        return f;
    };
    // Shifted by 6: rows 6 to 12, the view of row 6 kept as it was, rows 7 to 12 filled anew.
    w.ScrollTo({0, 600});
    auto shifted = fills();
    ASSERT_EQ(shifted.front(), (std::pair{6, 1}));
    for (std::size_t k = 1; k < shifted.size(); ++k)
        EXPECT_EQ(shifted[k].second, shifted[k].first < 8 ? 1 : 2) << "row " << shifted[k].first;
    // Moved by 7 more: every view is filled again, row 13 from the head of the pool.
    w.ScrollTo({0, 1300});
    EXPECT_EQ(w.Shown(), Expected(Axis::Vertical, 600, 100, 100, 1300));
    for (const auto& [row, count] : fills())
        EXPECT_GE(count, 2) << "row " << row << " was not laid out afresh";
}

// Random walks of small and large steps, far past both ends included: after every frame the views
// shown are exactly the rows the viewport touches. The walks hit the jumps from one clamped row at
// an end to rows beyond it, which a shift alone would leave with nothing shown.
TEST(ScrollView, EveryScrollShowsExactlyTheRowsInView) {
    struct Shape {
        float viewSize, rowSize;
        int rows;
    };
    for (const Shape shape :
         {Shape{600, 100, 50}, Shape{650, 100, 1000}, Shape{600, 100, 3}, Shape{350, 120, 12}}) {
        VerticalList w(Axis::Vertical, shape.viewSize, shape.rowSize);
        Built(w, shape.rows);
        const std::size_t views = w.Items().size();
        std::mt19937 random(7);
        const float length = shape.rowSize * static_cast<float>(shape.rows);
        std::uniform_real_distribution<float> anywhere(-2 * shape.viewSize,
                                                       length + 2 * shape.viewSize);
        std::uniform_real_distribution<float> nudge(-3 * shape.rowSize, 3 * shape.rowSize);
        float y = 0;
        for (int step = 0; step < 1500; ++step) {
            y = step % 5 == 0 ? anywhere(random) : y + nudge(random);
            w.ScrollTo({0, y});
            ASSERT_EQ(w.Shown(),
                      Expected(Axis::Vertical, shape.viewSize, shape.rowSize, shape.rows, y))
                << "step " << step << ", y " << y << ", " << shape.rows << " rows";
        }
        EXPECT_EQ(w.Items().size(), views);
    }
}

TEST(ScrollView, PulledFarPastTheTopThenJumpedDownShowsTheNewRows) {
    VerticalList w(Axis::Vertical, 600, 100);
    Built(w, 50);
    w.ScrollTo({0, -590});  // only row 0, clamped, is shown
    EXPECT_EQ(w.Shown(), Expected(Axis::Vertical, 600, 100, 50, -590));
    w.ScrollTo({0, 600});  // 6 rows on: rows 6 to 12, which row 0's view alone cannot reach
    EXPECT_EQ(w.Shown(), Expected(Axis::Vertical, 600, 100, 50, 600));
    w.ScrollTo({0, 700});
    EXPECT_EQ(w.Shown(), Expected(Axis::Vertical, 600, 100, 50, 700));
}

TEST(ScrollView, AFreshLayoutThatTakesEveryViewStillGrowsAtTheFarEnd) {
    VerticalList w(Axis::Vertical, 650, 100);  // 8 views, and 8 rows can be in view at once
    Built(w, 100);
    w.ScrollTo({0, 1050});  // afresh: rows 10 to 17 on all 8 views
    EXPECT_EQ(w.Shown().size(), 8u);
    w.ScrollTo({0, 1150});  // shifted: row 10 goes, row 18 comes
    EXPECT_EQ(w.Shown(), Expected(Axis::Vertical, 650, 100, 100, 1150));
}

TEST(ScrollView, MoveToNearTheEndShowsTheLastRowsAtOnceThenTheBoundsBringTheRestIn) {
    VerticalList w(Axis::Vertical, 600, 100, ScrollRect::MovementType::Clamped);
    Built(w, 20);
    w.list->MoveTo(18);
    EXPECT_EQ(w.Shown(), Expected(Axis::Vertical, 600, 100, 20, 1800));  // rows 18 and 19
    w.world.RunFrame();  // the scroll rect keeps its content in bounds, and that is a scroll
    EXPECT_EQ(w.content->anchoredPosition().y, 1400.0f);
    EXPECT_EQ(w.Shown(), Expected(Axis::Vertical, 600, 100, 20, 1400));
}

TEST(ScrollView, MoveToBeforeInitDoesNothing) {
    VerticalList w(Axis::Vertical, 600, 100);
    w.list->MoveTo(5);
    EXPECT_EQ(w.Items().size(), 1u);
    Built(w, 50);
    EXPECT_EQ(w.Shown(), Expected(Axis::Vertical, 600, 100, 50, 0));  // from the top
}

TEST(ScrollView, HorizontalListPlacesColumnsFromTheLeftAndScrollsWithTheContentGoingLeft) {
    HorizontalList w(Axis::Horizontal, 600, 100);
    w.list->rows = 30;
    w.world.RunFrame();
    EXPECT_EQ(w.Items().size(), 8u);
    EXPECT_EQ(w.Shown(), Expected(Axis::Horizontal, 600, 100, 30, 0));
    EXPECT_EQ(w.content->sizeDelta(), (Vec2{3000, 0}));
    for (const float x : {-250.0f, -1000.0f, -2900.0f, 120.0f, -1700.0f}) {
        w.ScrollTo({x, 0});
        EXPECT_EQ(w.Shown(), Expected(Axis::Horizontal, 600, 100, 30, -x)) << "x " << x;
    }
}

TEST(ScrollView, ATemplateWithoutHeightIsRefused) {
    VerticalList w(Axis::Vertical, 600, 0);
    w.list->rows = 10;
    engine::LogCapture log;
    w.world.RunFrame();
    EXPECT_EQ(w.Items().size(), 1u) << "no pool without a row size";
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "'Row' has no size along the list"));
}

}  // namespace
}  // namespace Corvane
