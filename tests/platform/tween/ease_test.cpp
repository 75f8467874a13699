/*
 * Checks the easing curves, which map a time from 0 to 1 to a progress value. The tests go from
 * what the curves share to what sets them apart: common end points and clamping first, then sample
 * values worked out by hand, then the mirror relation between In and Out curves, and last the
 * overshoot parameter of the back curves. Evaluate is called directly throughout, with no state
 * between calls.
 */
#include "platform/tween/ease.h"

#include <ostream>
#include <vector>

#include <gtest/gtest.h>

namespace engine {
namespace {

// Kept by hand: a curve missing from this list is not covered by the end point test.
const std::vector<Ease> kAllEases = {
    Ease::Linear,      Ease::InQuad,    Ease::OutQuad,    Ease::InOutQuad,    Ease::InSine,
    Ease::OutSine,     Ease::InOutSine, Ease::InCubic,    Ease::OutCubic,     Ease::InOutCubic,
    Ease::InBack,      Ease::OutBack,   Ease::InOutBack,  Ease::InBounce,     Ease::OutBounce,
    Ease::InOutBounce, Ease::InElastic, Ease::OutElastic, Ease::InOutElastic,
};

TEST(Ease, EveryCurveStartsAtZeroAndEndsAtOneAndClampsTime) {
    for (Ease ease : kAllEases) {
        SCOPED_TRACE(EaseName(ease));
        // EXPECT_FLOAT_EQ allows only a few representable steps, which around zero is next to
        // nothing, so even a tiny rounding remainder at the start fails.
        EXPECT_FLOAT_EQ(Evaluate(ease, 0.0f), 0.0f);
        EXPECT_FLOAT_EQ(Evaluate(ease, 1.0f), 1.0f);
        EXPECT_FLOAT_EQ(Evaluate(ease, -0.5f), 0.0f);
        EXPECT_FLOAT_EQ(Evaluate(ease, 1.5f), 1.0f);
    }
}

struct Point {
    Ease ease;
    float t;
    float expected;
};

// GoogleTest finds this by argument lookup, so it must stay in the namespace of Point; without it
// a failing parameter is printed as raw bytes.
void PrintTo(const Point& p, std::ostream* os) {
    *os << EaseName(p.ease) << " at " << p.t;
}

class EasePoints : public testing::TestWithParam<Point> {};

TEST_P(EasePoints, MatchesTheClosedForm) {
    const Point& p = GetParam();
    EXPECT_NEAR(Evaluate(p.ease, p.t), p.expected, 1e-5f) << EaseName(p.ease) << " at " << p.t;
}

// Values follow from the formulas: OutQuad at 0.25 is 1 - 0.75 * 0.75 = 0.4375, and InOutCubic at
// 0.25 is 4 * 0.25^3 = 0.0625.
INSTANTIATE_TEST_SUITE_P(
    Curves, EasePoints,
    testing::Values(Point{Ease::Linear, 0.25f, 0.25f}, Point{Ease::InQuad, 0.5f, 0.25f},
                    Point{Ease::OutQuad, 0.5f, 0.75f}, Point{Ease::OutQuad, 0.25f, 0.4375f},
                    Point{Ease::InOutQuad, 0.25f, 0.125f}, Point{Ease::InOutQuad, 0.75f, 0.875f},
                    Point{Ease::InSine, 0.5f, 0.2928932f}, Point{Ease::OutSine, 0.5f, 0.7071068f},
                    Point{Ease::InOutSine, 0.25f, 0.1464466f}, Point{Ease::InCubic, 0.5f, 0.125f},
                    Point{Ease::OutCubic, 0.5f, 0.875f}, Point{Ease::InOutCubic, 0.25f, 0.0625f},
                    // The back curves with the overshoot 1.70158: they dip below 0 / swell past 1.
                    Point{Ease::InBack, 0.5f, -0.0876975f}, Point{Ease::OutBack, 0.5f, 1.0876975f},
                    Point{Ease::InOutBack, 0.5f, 0.5f}, Point{Ease::InOutBack, 0.25f, -0.0996818f},
                    Point{Ease::OutBounce, 0.5f, 0.765625f}, Point{Ease::InBounce, 0.5f, 0.234375f},
                    Point{Ease::OutBounce, 0.2f, 0.3025f}, Point{Ease::InOutBounce, 0.5f, 0.5f},
                    Point{Ease::OutElastic, 0.5f, 1.015625f},
                    Point{Ease::InElastic, 0.5f, -0.015625f},
                    Point{Ease::InOutElastic, 0.5f, 0.5f}));

TEST(Ease, InCurvesMirrorTheirOutCurves) {
    const std::vector<std::pair<Ease, Ease>> pairs = {
        {Ease::InQuad, Ease::OutQuad},     {Ease::InSine, Ease::OutSine},
        {Ease::InCubic, Ease::OutCubic},   {Ease::InBack, Ease::OutBack},
        {Ease::InBounce, Ease::OutBounce}, {Ease::InElastic, Ease::OutElastic},
    };
    for (auto [in, out] : pairs) {
        // For InQuad at 0.3 the left side is 0.09, and OutQuad at 0.7 is 0.91, so the right side
        // is 0.09 too.
        for (float t : {0.1f, 0.3f, 0.6f, 0.9f}) {
            EXPECT_NEAR(Evaluate(in, t), 1.0f - Evaluate(out, 1.0f - t), 1e-5f)
                << EaseName(in) << " at " << t;
        }
    }
}

TEST(Ease, BackOvershootIsAdjustable) {
    // At 0.5 the curve gives 0.875 + 0.125 * overshoot: 0.875 without any, the same as OutCubic,
    // about 1.0877 by default and 1.25 for 3.
    EXPECT_NEAR(Evaluate(Ease::OutBack, 0.5f, 0.0f), Evaluate(Ease::OutCubic, 0.5f), 1e-6f);
    EXPECT_GT(Evaluate(Ease::OutBack, 0.5f, 3.0f), Evaluate(Ease::OutBack, 0.5f));
}

}  // namespace
}  // namespace engine
