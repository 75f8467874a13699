// What a player sees of a won match, in the game's window on a private X server: each variant's
// example script is played to its win, and screenshots are checked at the points the level's
// camera and layout put things: the nine cells with their marks, the winning line, the result
// panel with its title and button, the level label. Colour families over regions, not pixels.
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <unistd.h>

#include "platform/render/png/png_file.h"

#include "tests/app/noughts/level_view.h"
#include "tests/support/display/screenshot.h"
#include "tests/support/display/virtual_display.h"
#include "tests/support/program.h"

namespace {

namespace fs = std::filesystem;
using testing_support::PixelTest;
using testing_support::Share;

enum class Mark { None, O, X };

struct Variant {
    const char* name;
    const char* level;
    const char* templateName;
    const char* script;   // in examples/
    PixelTest unhitCell;  // what a cell looks like before it is hit
    double unhitShare;    // how much of a cell's box shows that look
};

// An umbrella's canopy: white gores between purple, teal or pink ones, none of them the red or
// the blue of a mark.
bool UmbrellaColours(const testing_support::Pixel& p) {
    const bool purple = p.r > 90 && p.b > p.g + 60 && p.r > p.g + 40;
    const bool pink = p.r > 180 && p.b > 110 && p.r > p.g + 60;
    return testing_support::LightGrey(p) || testing_support::Cyanish(p) || purple || pink;
}

void PrintTo(const Variant& variant, std::ostream* out) {
    *out << variant.name;
}

// The marks a script leaves: its "shoot" commands in order, the user's first.
std::vector<Mark> MarksOf(const fs::path& script) {
    std::vector<Mark> marks(9, Mark::None);
    std::ifstream in(script);
    std::string line;
    int shot = 0;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string command;
        int cell = -1;
        if (words >> command && command == "shoot" && words >> cell && cell >= 0 && cell < 9) {
            marks[std::size_t(cell)] = shot++ % 2 == 0 ? Mark::O : Mark::X;
        }
    }
    return marks;
}

// The frame of the first event of that name in a stream, or -1.
long FrameOf(const std::string& stream, const std::string& event) {
    const std::size_t at = stream.find("\"event\":\"" + event + "\"");
    if (at == std::string::npos) {
        return -1;
    }
    const std::size_t start = stream.rfind("{\"frame\":", at);
    return start == std::string::npos ? -1 : std::stol(stream.substr(start + 9));
}

bool Overlaps(const engine::Rect& a, const engine::Rect& b) {
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height &&
           b.y < a.y + a.height;
}

class ScriptedWin : public ::testing::TestWithParam<Variant> {
protected:
    void SetUp() override {
        scratch_ = fs::temp_directory_path() /
                   ("noughts-win-" + std::to_string(::getpid()) + "-" + GetParam().name);
        fs::remove_all(scratch_);
        fs::create_directories(scratch_);
        setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
    }
    // NOUGHTS_KEEP_SCREENSHOTS=1 keeps the folder with the screenshots, to look at them.
    void TearDown() override {
        if (!std::getenv("NOUGHTS_KEEP_SCREENSHOTS")) {
            fs::remove_all(scratch_);
        }
    }

    fs::path Script() const {
        return fs::path(NOUGHTS_SOURCE_DIR) / "examples" / GetParam().script;
    }

    // One run of the script from a fresh data folder; `extra` ends it early or draws it.
    testing_support::ProgramResult Play(const std::string& run, std::vector<std::string> extra) {
        const fs::path data = scratch_ / ("data-" + run);
        fs::create_directories(data);
        std::vector<std::string> args{"--data-dir", data.string(),     "--level", GetParam().level,
                                      "--script",   Script().string(), "--events"};
        args.insert(args.end(), extra.begin(), extra.end());
        return testing_support::RunProgram(NOUGHTS_PROGRAM, args, scratch_);
    }

    // The window run's screenshot, or empty after a skip or a failure.
    std::optional<engine::Image> Window(const std::string& run, std::vector<std::string> extra) {
        const fs::path shot = scratch_ / (run + ".png");
        extra.insert(extra.end(), {"--window-size", "270x480", "--screenshot", shot.string()});
        const auto result = Play(run, extra);
        if (result.status == 2 && (result.err.find("cannot open a window") != std::string::npos ||
                                   result.err.find("cannot make an OpenGL") != std::string::npos)) {
            skip_ = "no GL on the virtual display: " + result.err;
            return std::nullopt;
        }
        EXPECT_EQ(result.status, 0) << result.err;
        engine::Result<engine::Image> image = engine::LoadPng(shot.string());
        EXPECT_TRUE(image) << image.error();
        if (!image)
            return std::nullopt;
        return *std::move(image);
    }

    fs::path scratch_;
    std::string skip_;
};

// A box around a cell's centre, somewhat smaller than the cells' pitch on screen.
engine::Rect CellBox(const noughts_test::LevelView& view, int cell) {
    const float pitch = std::abs(view.cells[1].x - view.cells[0].x);
    const float half = pitch * 0.35f;
    const engine::Vec2 c = view.cells[std::size_t(cell)];
    return {c.x - half, c.y - half, 2 * half, 2 * half};
}

// What a cell shows for its mark: an O a blue ring, an X red strokes; an unhit cell keeps its
// pane or balloon.
void ExpectCell(const engine::Image& image, const noughts_test::LevelView& view, int cell,
                Mark mark, const Variant& variant, const std::string& when) {
    const engine::Rect box = CellBox(view, cell);
    const double blue = Share(image, box, testing_support::Bluish);
    const double red = Share(image, box, testing_support::Reddish);
    const double plain = Share(image, box, variant.unhitCell);
    SCOPED_TRACE(when + ", cell " + std::to_string(cell) + ": blue " + std::to_string(blue) +
                 ", red " + std::to_string(red) + ", unhit look " + std::to_string(plain));
    switch (mark) {
        case Mark::O:
            EXPECT_GT(blue, 0.15);
            break;
        case Mark::X:
            EXPECT_GT(red, 0.12);
            EXPECT_LT(blue, 0.01);
            break;
        case Mark::None:
            // A little blue may come from the user's character celebrating below the board.
            EXPECT_GT(plain, variant.unhitShare);
            EXPECT_LT(blue, 0.05);
            break;
    }
}

TEST_P(ScriptedWin, TheWonMatchShowsItsMarksThenTheResultPanel) {
    std::string why;
    auto display = engine::testing::VirtualDisplay::Start(why);
    if (!display) {
        GTEST_SKIP() << "no virtual display: " << why;
    }
    const Variant& variant = GetParam();
    const noughts_test::LevelView view = noughts_test::ViewOf(variant.templateName);
    const std::vector<Mark> marks = MarksOf(Script());

    // The frames of the result and of the panel, from a run without drawing (the fixed clock
    // makes every run of the script the same).
    const auto plain = Play("events", {"--headless"});
    ASSERT_EQ(plain.status, 0) << plain.err;
    const long result = FrameOf(plain.out, "result");
    const long panel = FrameOf(plain.out, "panel_shown");
    ASSERT_GT(result, 0) << plain.out;
    ASSERT_GE(panel, result) << plain.out;
    ASSERT_NE(plain.out.find("\"result\":\"win\""), std::string::npos);

    // Where the panel comes a moment after the result, the board is seen whole in between.
    if (panel > result + 10) {
        const auto board = Window("board", {"--frames", std::to_string(result + 5)});
        if (!skip_.empty()) {
            GTEST_SKIP() << skip_;
        }
        ASSERT_TRUE(board);
        for (int cell = 0; cell < 9; ++cell) {
            ExpectCell(*board, view, cell, marks[std::size_t(cell)], variant, "at the result");
        }
        // The winning line (the top row) lights up between the cells it joins.
        for (int gap = 0; gap < 2; ++gap) {
            const engine::Vec2 mid =
                (view.cells[std::size_t(gap)] + view.cells[std::size_t(gap + 1)]) * 0.5f;
            EXPECT_GT(Share(*board, {mid.x - 12, mid.y - 12, 24, 24}, testing_support::Yellowish),
                      0.15)
                << "the winning line between cells " << gap << " and " << gap + 1;
        }
    }

    const auto end = Window("end", {});
    if (!skip_.empty()) {
        GTEST_SKIP() << skip_;
    }
    ASSERT_TRUE(end);
    EXPECT_GT(Share(*end, view.levelLabel, testing_support::Bright), 0.04) << "the level label";
    EXPECT_GT(Share(*end, view.winTitle, testing_support::Bright), 0.08) << "the panel's title";
    EXPECT_GT(Share(*end, view.winButton, testing_support::Yellowish), 0.5) << "the panel's button";
    // The panel hides the characters and cells behind it: no strong red or blue gets through.
    EXPECT_LT(Share(*end, view.winPanel, testing_support::Reddish), 0.01);
    EXPECT_LT(Share(*end, view.winPanel, testing_support::Bluish), 0.01);
    // Cells clear of the panel keep their marks.
    for (int cell = 0; cell < 9; ++cell) {
        if (!Overlaps(CellBox(view, cell), view.winPanel)) {
            ExpectCell(*end, view, cell, marks[std::size_t(cell)], variant, "under the panel");
        }
    }
}

std::string VariantName(const ::testing::TestParamInfo<Variant>& param) {
    return param.param.name;
}

INSTANTIATE_TEST_SUITE_P(Variants, ScriptedWin,
                         ::testing::Values(Variant{"Football", "1", "Football1", "football-win.txt",
                                                   UmbrellaColours, 0.25},
                                           Variant{"Soccer", "2", "Soccer1", "soccer-win.txt",
                                                   UmbrellaColours, 0.25},
                                           Variant{"Throw", "3", "Throw1", "throw-win.txt",
                                                   testing_support::Reddish, 0.35}),
                         VariantName);

}  // namespace
