// The game as a player sees it: the window, what it shows, how it ends, and the screenshot of a
// headless run. The window tests run on a private X server with Mesa's software GL.
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <unistd.h>

#include "platform/render/png/png_file.h"

#include "tests/support/program.h"
#include "tests/support/screenshot.h"
#include "tests/support/virtual_display.h"
#include "tests/support/x_window.h"

namespace {

namespace fs = std::filesystem;
using testing_support::Share;

constexpr const char* kTitle = "Noughts & Shots";

// The frame-rate label's box, top right of the reference screen.
const engine::PixelRect kFrameRateLabel{880, 1850, 180, 60};

class NoughtsWindow : public ::testing::Test {
protected:
    void SetUp() override {
        scratch_ = fs::temp_directory_path() /
                   ("noughts-window-" + std::to_string(::getpid()) + "-" +
                    ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(scratch_);
        fs::create_directories(scratch_ / "data");
        setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
    }
    void TearDown() override { fs::remove_all(scratch_); }

    std::vector<std::string> WithData(std::vector<std::string> args) const {
        args.insert(args.begin(), {"--data-dir", (scratch_ / "data").string()});
        return args;
    }
    testing_support::ProgramResult Run(std::vector<std::string> args,
                                       const std::string& prefix = "") {
        return testing_support::RunProgram(NOUGHTS_PROGRAM, WithData(std::move(args)), scratch_,
                                           prefix);
    }
    // A private X server for the window; false after a skip when this machine has none.
    bool StartDisplay() {
        std::string why;
        display_ = engine::testing::VirtualDisplay::Start(why);
        if (!display_) {
            skip_ = "no virtual display: " + why;
        }
        return display_ != nullptr;
    }
    std::optional<engine::Image> Screenshot(const fs::path& path) {
        std::string error;
        auto image = engine::LoadPng(path.string(), error);
        EXPECT_TRUE(image) << error;
        return image;
    }

    fs::path scratch_;
    std::unique_ptr<engine::testing::VirtualDisplay> display_;
    std::string skip_;
};

std::size_t LineCount(const std::string& text) {
    return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
}

bool NoGl(const std::string& err) {
    return err.find("cannot open a window") != std::string::npos ||
           err.find("cannot make an OpenGL") != std::string::npos;
}

TEST_F(NoughtsWindow, WithoutADisplayItSaysSoInOneLineAndSuggestsHeadless) {
    const auto result = Run({}, "env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER ");
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(LineCount(result.err), 1u) << result.err;
    EXPECT_NE(result.err.find("no display"), std::string::npos) << result.err;
    EXPECT_NE(result.err.find("--headless"), std::string::npos) << result.err;
    EXPECT_TRUE(result.out.empty());
}

TEST_F(NoughtsWindow, HeadlessScreenshotIsDrawnOffscreenWithoutADisplay) {
    const fs::path shot = scratch_ / "headless.png";
    const auto result =
        Run({"--headless", "--frames", "40", "--fps", "--screenshot", shot.string()},
            "env -u DISPLAY -u WAYLAND_DISPLAY ");
    if (result.status == 2 && NoGl(result.err)) {
        GTEST_SKIP() << "no offscreen GL here: " << result.err;
    }
    ASSERT_EQ(result.status, 0) << result.err;
    const auto image = Screenshot(shot);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->width, 540);
    EXPECT_EQ(image->height, 960);
    EXPECT_GT(Share(*image, kFrameRateLabel, testing_support::Yellowish), 0.02)
        << "the frame-rate label shows in the top right corner";
    // Below the corner the same run without the label looks the same (the level may hold yellow).
    const fs::path plain = scratch_ / "plain.png";
    ASSERT_EQ(Run({"--headless", "--frames", "40", "--screenshot", plain.string()},
                  "env -u DISPLAY -u WAYLAND_DISPLAY ")
                  .status,
              0);
    const auto without = Screenshot(plain);
    ASSERT_TRUE(without);
    EXPECT_EQ(Share(*image, {0, 0, 1080, 1800}, testing_support::Yellowish),
              Share(*without, {0, 0, 1080, 1800}, testing_support::Yellowish));
    EXPECT_LT(Share(*without, kFrameRateLabel, testing_support::Yellowish), 0.02);
}

TEST_F(NoughtsWindow, WindowRunEndsAfterItsFramesWithAScreenshotOfTheWindow) {
    if (!StartDisplay()) {
        GTEST_SKIP() << skip_;
    }
    const fs::path shot = scratch_ / "window.png";
    const auto result =
        Run({"--frames", "30", "--window-size", "300x400", "--fps", "--screenshot", shot.string()});
    if (result.status == 2 && NoGl(result.err)) {
        GTEST_SKIP() << "no GL on the virtual display: " << result.err;
    }
    ASSERT_EQ(result.status, 0) << result.err;
    const auto image = Screenshot(shot);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->width, 300);
    EXPECT_EQ(image->height, 400);
    EXPECT_GT(Share(*image, kFrameRateLabel, testing_support::Yellowish), 0.02);
}

TEST_F(NoughtsWindow, ClosingTheWindowQuitsTheGame) {
    if (!StartDisplay()) {
        GTEST_SKIP() << skip_;
    }
    auto game = testing_support::StartProgram(NOUGHTS_PROGRAM,
                                              WithData({"--window-size", "270x480"}), scratch_);
    std::string why;
    auto window = testing_support::XWindow::Find(kTitle, 20.0, why);
    if (!window) {
        const auto result = game.Wait(5.0);
        if (result.status == 2 && NoGl(result.err)) {
            GTEST_SKIP() << "no GL on the virtual display: " << result.err;
        }
        FAIL() << why << "; the game said: " << result.err;
    }
    EXPECT_EQ(window->width(), 270);
    EXPECT_EQ(window->height(), 480);
    window->Close();
    const auto result = game.Wait(20.0);
    EXPECT_EQ(result.status, 0) << "the game did not end normally: " << result.err;
}

}  // namespace
