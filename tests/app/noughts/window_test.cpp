// The game as a player sees it: the window, what it shows, how it ends, and the screenshot of a
// headless run. The window tests run on a private X server with Mesa's software GL.
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <unistd.h>

#include "platform/render/png/png_file.h"

#include "tests/app/noughts/level_view.h"
#include "tests/support/display/screenshot.h"
#include "tests/support/display/virtual_display.h"
#include "tests/support/display/x_window.h"
#include "tests/support/program.h"
#include "tests/support/temp_folder.h"

namespace {

namespace fs = std::filesystem;
using testing_support::LineCount;
using testing_support::Share;

// The window tests look the game's window up by this exact text, so it has to change together with
// the title the program sets.
constexpr const char* kTitle = "Noughts & Shots";

// The frame-rate label's box, bottom right of the reference screen.
const engine::Rect kFrameRateLabel{880, 10, 190, 60};

// Each test works in a scratch folder named after itself, with the game's data under data, so
// tests cannot see each other's saves or output. A test that needs a window calls StartDisplay
// first and skips when that returns false.
class NoughtsWindow : public ::testing::Test {
protected:
    void SetUp() override {
        scratch_ = testing_support::TestFolderPath(
            "noughts-window", ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // A run that was killed, or one that kept its screenshots, leaves files behind; an old
        // picture or save must not satisfy a check of this run.
        fs::remove_all(scratch_);
        fs::create_directories(scratch_ / "data");
        // Set in the test's own environment so that the programs it starts inherit it; the last
        // argument replaces a value that is already there.
        setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
    }
    // NOUGHTS_KEEP_SCREENSHOTS=1 keeps the folder with the screenshots, to look at them.
    void TearDown() override {
        // Only the variable's presence counts: an empty value or 0 keeps the folder as well.
        if (!std::getenv("NOUGHTS_KEEP_SCREENSHOTS")) {
            fs::remove_all(scratch_);
        }
    }

    // The option goes in front and the test's own arguments keep their order: --frames 30 becomes
    // --data-dir <scratch>/data --frames 30.
    std::vector<std::string> WithData(std::vector<std::string> args) const {
        args.insert(args.begin(), {"--data-dir", (scratch_ / "data").string()});
        return args;
    }
    // The prefix is put before the command, as in "env -u DISPLAY "; callers end it with a space.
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
            // GTEST_SKIP returns only from the function it stands in, so the reason is kept here
            // and the test body does the skipping.
            skip_ = "no virtual display: " + why;
        }
        return display_ != nullptr;
    }
    // An ASSERT cannot be used in a function that returns a value. A picture that does not load is
    // therefore recorded as a failure and returned as nullopt, and the caller has to check for
    // that before using it.
    std::optional<engine::Image> Screenshot(const fs::path& path) {
        engine::Result<engine::Image> image = engine::LoadPng(path.string());
        EXPECT_TRUE(image) << image.error();
        if (!image)
            return std::nullopt;
        return *std::move(image);
    }

    fs::path scratch_;
    // Held by the fixture, so the server outlasts the test body and TearDown and goes away with
    // the fixture object.
    std::unique_ptr<engine::testing::VirtualDisplay> display_;
    std::string skip_;
};

// The search resumes one character after each match, so overlapping matches count too: "aa" is
// found twice in "aaa".
std::size_t Count(const std::string& text, const std::string& part) {
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
        ++count;
    }
    return count;
}

// Waits until the program has printed `text` on its standard output `times` times.
bool WaitForCount(const fs::path& scratch, const std::string& text, std::size_t times,
                  double seconds) {
    // The steady clock keeps the limit right even if the system time is changed during the wait.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < deadline) {
        // The whole output is read again at each poll, so text printed before the wait began
        // counts as well.
        if (Count(testing_support::ReadFile(scratch / "out"), text) >= times) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

// Returns at once if the text has already been printed. To wait for a further occurrence, use
// WaitForCount with a higher number.
bool WaitForOutput(const fs::path& scratch, const std::string& text, double seconds) {
    return WaitForCount(scratch, text, 1, seconds);
}

void Sleep(double seconds) {
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
}

// Recognises a machine without usable GL by the program's message. Callers check for exit status 2
// as well, and the status alone would not do, because a broken font also ends with 2.
bool NoGl(const std::string& err) {
    return err.find("cannot open a window") != std::string::npos ||
           err.find("cannot make an OpenGL") != std::string::npos;
}

TEST_F(NoughtsWindow, WithoutADisplayItSaysSoInOneLineAndSuggestsHeadless) {
    // SDL_VIDEODRIVER is removed too, since a driver forced through it, such as SDL's dummy one,
    // could do without a display.
    const auto result = Run({}, "env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER ");
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(LineCount(result.err), 1u) << result.err;
    EXPECT_NE(result.err.find("no display"), std::string::npos) << result.err;
    EXPECT_NE(result.err.find("--headless"), std::string::npos) << result.err;
    EXPECT_TRUE(result.out.empty());
}

TEST_F(NoughtsWindow, HeadlessScreenshotIsDrawnOffscreenWithoutADisplay) {
    // With and without the frame-rate label, so that what the label box shows is the label's.
    std::optional<engine::Image> shots[2];
    for (const bool fps : {true, false}) {
        const fs::path shot = scratch_ / (fps ? "fps.png" : "plain.png");
        std::vector<std::string> args{"--headless", "--frames", "40", "--screenshot",
                                      shot.string()};
        if (fps) {
            args.push_back("--fps");
        }
        const auto result = Run(args, "env -u DISPLAY -u WAYLAND_DISPLAY ");
        if (result.status == 2 && NoGl(result.err)) {
            GTEST_SKIP() << "no offscreen GL here: " << result.err;
        }
        ASSERT_EQ(result.status, 0) << result.err;
        // Index 0 holds the picture with the label and index 1 the one without, whatever the order
        // of the loop.
        shots[fps ? 0 : 1] = Screenshot(shot);
        ASSERT_TRUE(shots[fps ? 0 : 1]);
    }
    // Half the reference screen of 1080 by 1920 in each direction. The boxes given to Share stay
    // in reference units.
    EXPECT_EQ(shots[0]->width, 540);
    EXPECT_EQ(shots[0]->height, 960);
    EXPECT_GT(Share(*shots[0], kFrameRateLabel, testing_support::Yellowish), 0.02)
        << "the frame-rate label shows in the bottom right corner";
    // The same box without --fps has to be almost free of yellow, or the check above could pass on
    // the level's own colours.
    EXPECT_LT(Share(*shots[1], kFrameRateLabel, testing_support::Yellowish), 0.001);
    EXPECT_LT(Share(*shots[1], {0, 0, 1080, 1920}, testing_support::Dark), 0.5)
        << "the boot shows the level, not a black screen";
}

// A copy of the game's resources to break a piece of.
fs::path CopyResources(const fs::path& scratch) {
    const fs::path copy = scratch / "resources";
    // Without the recursive option fs::copy would take only the files directly in resources and
    // leave out its subfolders. Working on a copy keeps the source tree unchanged.
    fs::copy(fs::path(NOUGHTS_SOURCE_DIR) / "resources", copy, fs::copy_options::recursive);
    return copy;
}

TEST_F(NoughtsWindow, AFontThatCannotBeReadIsNamedInOneLineAndExitsTwo) {
    const fs::path resources = CopyResources(scratch_);
    fs::create_directories(resources / "fonts");
    // Opening the file for writing empties it first, so a real font there is replaced by these ten
    // characters. The temporary stream is closed at the end of the statement, before the program
    // starts.
    std::ofstream(resources / "fonts" / "DejaVuSans.ttf") << "not a font";
    const auto result = Run({"--headless", "--frames", "5", "--resources", resources.string(),
                             "--screenshot", (scratch_ / "shot.png").string()},
                            "env -u DISPLAY -u WAYLAND_DISPLAY ");
    // This has to come before the checks below: missing GL and a bad font both exit with 2, and
    // only the message tells them apart.
    if (result.status == 2 && NoGl(result.err)) {
        GTEST_SKIP() << "no offscreen GL here: " << result.err;
    }
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(LineCount(result.err), 1u) << result.err;
    EXPECT_NE(result.err.find("DejaVuSans.ttf"), std::string::npos) << result.err;
    EXPECT_FALSE(fs::exists(scratch_ / "shot.png"));
}

TEST_F(NoughtsWindow, ABrokenSpriteShowsThePlaceholderWithAWarningAndTheGameGoesOn) {
    const fs::path resources = CopyResources(scratch_);
    const fs::path level = resources / "Levels" / "Football1.json";
    nlohmann::json data = nlohmann::json::parse(testing_support::ReadFile(level));
    bool named = false;
    // The loops go by reference because the sprite name is changed inside the parsed document,
    // which is then written back over the copied level.
    for (auto& object : data["objects"]) {
        if (object["name"] == "ImgPlayer") {
            for (auto& component : object["components"]) {
                if (component["type"] == "Image") {
                    component["fields"]["sprite"] = "no_such_sprite";
                    named = true;
                }
            }
        }
    }
    // If the level no longer has this object or its Image component, nothing was broken and the
    // run would prove nothing, so the test stops here.
    ASSERT_TRUE(named) << "Football1 has no ImgPlayer image any more";
    std::ofstream(level) << data.dump();

    const fs::path shot = scratch_ / "shot.png";
    const auto result = Run({"--headless", "--frames", "120", "--level", "1", "--resources",
                             resources.string(), "--screenshot", shot.string()},
                            "env -u DISPLAY -u WAYLAND_DISPLAY ");
    if (result.status == 2 && NoGl(result.err)) {
        GTEST_SKIP() << "no offscreen GL here: " << result.err;
    }
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_NE(result.err.find("no_such_sprite"), std::string::npos) << result.err;
    const auto image = Screenshot(shot);
    ASSERT_TRUE(image);
    // A checkerboard (tinted by the image's colour) instead of the plain box.
    const engine::Rect box = noughts_test::ViewOf("Football1").playerImage;
    // An even checkerboard puts about half of the box in each shade. Asking for a quarter of each
    // leaves room for edges and blending, while a box of one flat colour should not pass both
    // checks.
    EXPECT_GT(Share(*image, box, testing_support::Dark), 0.25);
    EXPECT_GT(Share(*image, box, [](const testing_support::Pixel& p) { return p.r > 200; }), 0.25);
}

TEST_F(NoughtsWindow, WindowRunEndsAfterItsFramesWithAScreenshotOfTheWindow) {
    if (!StartDisplay()) {
        GTEST_SKIP() << skip_;
    }
    const fs::path shot = scratch_ / "window.png";
    // 300x400 differs from the size of the headless picture and from the 9:16 shape of the
    // reference screen, so the size checks below show that the screenshot follows the window.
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

// A data folder that cannot be made: the player plays on, and is told on screen that nothing
// is saved once the level shows.
TEST_F(NoughtsWindow, AnUnusableDataFolderIsNotedOnScreenAndThePlayGoesOn) {
    if (!StartDisplay()) {
        GTEST_SKIP() << skip_;
    }
    // A plain file stands at the path given as the data folder, so no folder can be created there.
    const fs::path file = scratch_ / "a-file";
    std::ofstream(file) << "not a folder\n";
    // Run is not used here because it would add the scratch folder's usable data path to the
    // arguments.
    const auto result = testing_support::RunProgram(
        NOUGHTS_PROGRAM,
        {"--data-dir", file.string(), "--frames", "60", "--window-size", "270x480", "--events"},
        scratch_);
    if (result.status == 2 && NoGl(result.err)) {
        GTEST_SKIP() << "no GL on the virtual display: " << result.err;
    }
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_NE(result.out.find("\"event\":\"toast\",\"text\":\"Progress is not saved"),
              std::string::npos)
        << result.out;
    EXPECT_NE(result.err.find("cannot create the data folder " + file.string()), std::string::npos)
        << result.err;
}

TEST_F(NoughtsWindow, RReplaysAndClosingTheWindowQuitsWithTheSaveWritten) {
    if (!StartDisplay()) {
        GTEST_SKIP() << skip_;
    }
    // StartProgram hands back a running game, unlike RunProgram, which returns a finished result.
    // The test can therefore act on the window and collect the result with Wait.
    auto game = testing_support::StartProgram(
        NOUGHTS_PROGRAM, WithData({"--window-size", "270x480", "--level", "4", "--events"}),
        scratch_);
    std::string why;
    auto window = testing_support::XWindow::Find(kTitle, 20.0, why);
    if (!window) {
        // No window within 20 seconds: the game's own result tells whether GL is missing, which is
        // a skip, or something else went wrong, which is a failure.
        const auto result = game.Wait(5.0);
        if (result.status == 2 && NoGl(result.err)) {
            GTEST_SKIP() << "no GL on the virtual display: " << result.err;
        }
        FAIL() << why << "; the game said: " << result.err;
    }
    EXPECT_EQ(window->width(), 270);
    EXPECT_EQ(window->height(), 480);
    // The window is closed only after the level has been built, so that there is a level 4 for the
    // save to record.
    ASSERT_TRUE(WaitForOutput(scratch_, "\"level_built\"", 30.0));
    window->Close();
    const auto result = game.Wait(20.0);
    EXPECT_EQ(result.status, 0) << "the game did not end normally: " << result.err;
    // The save is decoded by the separate noughts-save program, and only after the game has ended,
    // so the file is complete when it is read.
    const auto save = testing_support::RunProgram(
        NOUGHTS_BIN_DIR "/noughts-save", {"decode", (scratch_ / "data" / "save.dat").string()},
        scratch_);
    EXPECT_NE(save.out.find("\"level\":4"), std::string::npos) << save.out << save.err;
}

TEST_F(NoughtsWindow, AMouseDragOnTheBallDrawsThePreviewAndClosingShowsTheLastFrame) {
    if (!StartDisplay()) {
        GTEST_SKIP() << skip_;
    }
    const noughts_test::LevelView view = noughts_test::ViewOf("Football1");
    const fs::path shot = scratch_ / "drag.png";
    auto game = testing_support::StartProgram(
        NOUGHTS_PROGRAM, WithData({"--level", "1", "--events", "--screenshot", shot.string()}),
        scratch_);
    std::string why;
    auto window = testing_support::XWindow::Find(kTitle, 20.0, why);
    if (!window) {
        const auto result = game.Wait(5.0);
        if (result.status == 2 && NoGl(result.err)) {
            GTEST_SKIP() << "no GL on the virtual display: " << result.err;
        }
        FAIL() << why << "; the game said: " << result.err;
    }
    ASSERT_TRUE(WaitForOutput(scratch_, "\"ball_created\"", 30.0));
    // The window runs on the wall clock, and a busy machine draws fewer frames: each step waits
    // until the game says that it heard the last one, and tries again a while if it did not.
    Sleep(view.readySeconds);
    // Reads both output files when it is called, not when it is defined, so a failure message
    // shows what the game had said up to that moment.
    const auto told = [this] {
        return "; the game said: " + testing_support::ReadFile(scratch_ / "out") +
               testing_support::ReadFile(scratch_ / "err");
    };

    // A player's window opens with the title over the level: Play (centred, a little above the
    // middle of the screen) takes it away.
    const engine::Letterbox box(engine::Vec2(float(window->width()), float(window->height())));
    // Reference coordinates count up from the bottom of the 1080 by 1920 screen: x 540 is the
    // centre and y 1000 lies 40 above the middle at 960. ScreenToWindow turns them into window
    // pixels.
    const engine::Vec2 play = box.ScreenToWindow({540, 1000});
    bool closed = false;
    // Up to ten clicks with two seconds each. The loop ends as soon as the closing is reported, so
    // no further click lands on the level behind the title.
    for (int attempt = 0; attempt < 10 && !closed; ++attempt) {
        window->MoveTo(int(play.x), int(play.y));
        window->Press();
        window->Release();
        closed = WaitForOutput(scratch_, "\"view_closed\"", 2.0);
    }
    ASSERT_TRUE(closed) << "the title did not go" << told();

    // Press on the ball and pull back down towards the player... the drag goes up the screen,
    // as a flick towards the board does, and is held.
    const engine::Vec2 press = box.ScreenToWindow(view.ball);
    bool heard = false;
    for (int attempt = 0; attempt < 10 && !heard; ++attempt) {
        window->MoveTo(int(press.x), int(press.y));
        window->Press();
        heard = WaitForOutput(scratch_, "\"event\":\"press\"", 2.0);
        // Only a press that was not heard is released, so that the next try is a new press. After
        // the one that was heard, the button stays down for the drag.
        if (!heard) {
            window->Release();
        }
    }
    ASSERT_TRUE(heard) << "the ball did not take the press" << told();
    // 300 reference units, scaled to the window so that the pull is equally long in the game at
    // any window size.
    const float pull = 300.0f * box.scale();
    for (int step = 1; step <= 10; ++step) {
        // Window y grows downwards, so subtracting moves the pointer up. Ten steps of 30 reference
        // units make it a drag through the points between instead of one jump.
        window->MoveTo(int(press.x), int(press.y - pull * float(step) / 10.0f));
    }
    // No event is waited for after the moves; the pause gives the game time to draw a frame with
    // the full pull.
    Sleep(1.0);
    // The button is still down here, so the last frame, which becomes the screenshot, still has
    // the preview in it.
    window->Close();
    const auto result = game.Wait(20.0);
    ASSERT_EQ(result.status, 0) << result.err;

    const auto image = Screenshot(shot);
    ASSERT_TRUE(image);
    // The dotted arc rises from the ball towards the board, white over the grass.
    const engine::Rect aboveTheBall{view.ball.x - 50, view.ball.y + 60, 100, 300};
    EXPECT_GT(Share(*image, aboveTheBall, testing_support::Bright), 0.01) << told();
}

}  // namespace
