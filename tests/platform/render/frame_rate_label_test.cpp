#include "platform/render/frame_rate_label.h"

#include <string>

#include <gtest/gtest.h>

#include "platform/core/statics.h"
#include "platform/render/frame_sources.h"

namespace engine {
namespace {

// What the label put into one frame: its text, and whether it lies over everything before it.
struct Drawn {
    std::string text;
    bool last = false;
    bool inBottomRight = false;
};

Drawn Build() {
    RenderFrame frame;
    FrameSources::Contribute(frame);
    Drawn drawn;
    for (std::size_t i = 0; i < frame.overlay.size(); ++i) {
        const OverlayItem& item = frame.overlay[i];
        if (item.kind == OverlayItem::Kind::Text) {
            drawn.text = item.text;
            drawn.last = i + 1 == frame.overlay.size();
            drawn.inBottomRight = item.rect.x > kReferenceWidth / 2 &&
                                  item.rect.x + item.rect.width <= kReferenceWidth &&
                                  item.rect.y >= 0 && item.rect.y < kReferenceHeight * 0.1f;
        }
    }
    return drawn;
}

TEST(FrameRateLabel, CountsFramesOverWallClockWindows) {
    Statics::ResetAll();
    double now = 100.0;
    FrameRateLabel label([&] { return now; });
    EXPECT_EQ(Build().text, "-- fps") << "no figure before a whole window has passed";

    // 16 frames in half a second, then 32 in the next half: the label follows each window (steps
    // that are exact in binary, so the windows end on the frame they should).
    Drawn drawn;
    for (int i = 0; i < 16; ++i) {
        now += 1.0 / 32.0;
        drawn = Build();
    }
    EXPECT_FLOAT_EQ(label.rate(), 32.0f);
    EXPECT_EQ(drawn.text, "32 fps");
    for (int i = 0; i < 31; ++i) {
        now += 1.0 / 64.0;
        drawn = Build();
    }
    EXPECT_EQ(drawn.text, "32 fps") << "the figure holds until the window is whole";
    now += 1.0 / 64.0;
    drawn = Build();
    EXPECT_FLOAT_EQ(label.rate(), 64.0f);
    EXPECT_EQ(drawn.text, "64 fps");
    EXPECT_TRUE(drawn.inBottomRight);
}

TEST(FrameRateLabel, DrawsOverEveryOtherOverlayAndLeavesWithItsOwner) {
    Statics::ResetAll();
    const int widgets = FrameSources::Add(100, [](RenderFrame& frame) {
        frame.overlay.push_back(OverlayItem::Text("panel", {0, 0, 500, 500}, 40, {1, 1, 1, 1}));
    });
    {
        FrameRateLabel label([] { return 0.0; });
        EXPECT_TRUE(Build().last);
    }
    EXPECT_EQ(Build().text, "panel");
    FrameSources::Remove(widgets);
}

}  // namespace
}  // namespace engine
