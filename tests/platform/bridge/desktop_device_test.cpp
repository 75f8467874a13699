#include "platform/bridge/desktop/desktop_device.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "platform/core/statics.h"
#include "platform/render/frame_sources.h"
#include "platform/render/render_frame.h"

namespace engine::bridge {
namespace {

// ShowToast takes no time; the first reading, at 10.0, starts the first toast. Short lasts 2 s, to
// 12.0, and Long then lasts 3.5 s, to 15.5. The readings lie 0.1 s to either side of those limits.
TEST(DesktopDevice, ToastsShowForTheirLengthOneAfterTheOther) {
    Statics::ResetAll();
    DesktopDevice device;
    device.ShowToast("first", ToastLength::Short);
    device.ShowToast("second", ToastLength::Long);
    EXPECT_EQ(device.ToastAt(10.0), "first");
    EXPECT_EQ(device.ToastAt(11.9), "first");
    EXPECT_EQ(device.ToastAt(12.1), "second");
    EXPECT_EQ(device.ToastAt(15.4), "second");
    EXPECT_EQ(device.ToastAt(15.6), "");
}

TEST(DesktopDevice, ToastIsDrawnInTheFrame) {
    Statics::ResetAll();
    DesktopDevice device;
    device.ShowToast("Video failed to show. Please retry", ToastLength::Short);
    RenderFrame frame;
    // The device is never handed to the frame here: it has to contribute the toast as a frame
    // source by itself.
    FrameSources::Contribute(frame);
    bool drawn = false;
    for (const OverlayItem& item : frame.overlay)
        drawn |= item.kind == OverlayItem::Kind::Text &&
                 item.text == "Video failed to show. Please retry";
    EXPECT_TRUE(drawn);
}

TEST(DesktopDevice, InstalledMeansADesktopEntryOfThatId) {
    const auto folder =
        std::filesystem::temp_directory_path() / ("noughts-apps-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    std::ofstream(folder / "org.example.Puzzle.desktop") << "[Desktop Entry]\n";
    DesktopDevice device({folder});
    EXPECT_TRUE(device.CanLaunch("org.example.Puzzle"));
    EXPECT_FALSE(device.CanLaunch("org.example.Other"));
    std::filesystem::remove_all(folder);
}

TEST(DesktopDevice, ApplicationFoldersFollowXdg) {
    ::setenv("XDG_DATA_HOME", "/home/u/data", 1);
    ::setenv("XDG_DATA_DIRS", "/a:/b", 1);
    const auto folders = DesktopApplicationFolders();
    ::unsetenv("XDG_DATA_HOME");
    ::unsetenv("XDG_DATA_DIRS");
    // One folder from XDG_DATA_HOME, which comes first, and two from the colon-separated
    // XDG_DATA_DIRS, in their order.
    ASSERT_EQ(folders.size(), 3u);
    EXPECT_EQ(folders[0], "/home/u/data/applications");
    EXPECT_EQ(folders[2], "/b/applications");
}

}  // namespace
}  // namespace engine::bridge
