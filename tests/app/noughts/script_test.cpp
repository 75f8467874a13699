// Scripted play through the program: the example scripts end in the result they claim with the
// same event stream, byte for byte, on every run; a script line that cannot be read or carried
// out stops the run with exit 2 and names the line.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <unistd.h>

#include "tests/support/program.h"
#include "tests/support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

class NoughtsScript : public ::testing::Test {
protected:
    void SetUp() override {
        scratch_ = testing_support::TestFolderPath(
            "noughts-script", ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(scratch_);
        fs::create_directories(scratch_ / "data");
    }
    void TearDown() override { fs::remove_all(scratch_); }

    testing_support::ProgramResult Run(std::vector<std::string> args) {
        args.insert(args.begin(), {"--headless", "--data-dir", (scratch_ / "data").string()});
        return testing_support::RunProgram(NOUGHTS_PROGRAM, args, scratch_);
    }

    fs::path Write(const std::string& name, const std::string& text) {
        const fs::path path = scratch_ / name;
        std::ofstream(path) << text;
        return path;
    }

    fs::path scratch_;
};

std::uint64_t Fnv1a(const std::string& text) {
    std::uint64_t hash = 14695981039346656037ull;
    for (const char c : text) {
        hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211ull;
    }
    return hash;
}

std::string Hex(std::uint64_t value) {
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(value));
    return text;
}

struct Example {
    const char* file;
    const char* level;
    const char* hash;  // of the whole event stream
};

void PrintTo(const Example& example, std::ostream* out) {
    *out << example.file;
}

// The hash pins the stream: any change to what the match does or reports in these games changes
// it. When that change is meant, take the new value from the failure message.
class ExampleScript : public NoughtsScript, public ::testing::WithParamInterface<Example> {};

TEST_P(ExampleScript, EndsInAWinWithTheSameStreamEveryTime) {
    const Example& example = GetParam();
    const std::string script = std::string(NOUGHTS_SOURCE_DIR) + "/examples/" + example.file;
    const auto result = Run({"--level", example.level, "--script", script, "--events"});
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_NE(result.out.find("\"event\":\"result\",\"result\":\"win\",\"line\":0"),
              std::string::npos)
        << result.out;
    EXPECT_NE(result.out.find("\"event\":\"panel_shown\",\"panel\":\"panelWin\""),
              std::string::npos);
    EXPECT_EQ(result.out.find("\"event\":\"result\",\"result\":\"loss\""), std::string::npos);
    EXPECT_EQ(Hex(Fnv1a(result.out)), example.hash)
        << "the event stream of " << example.file << " changed; if that is meant, its hash is now "
        << Hex(Fnv1a(result.out)) << ":\n"
        << result.out;

    // Another run in a data folder that already holds the first one's save gives the same bytes.
    const auto again = Run({"--level", example.level, "--script", script, "--events"});
    EXPECT_EQ(again.out, result.out);
}

INSTANTIATE_TEST_SUITE_P(Variants, ExampleScript,
                         ::testing::Values(Example{"football-win.txt", "1", "3661dbe24ada1d70"},
                                           Example{"soccer-win.txt", "2", "fd44434ad6eaa258"},
                                           Example{"throw-win.txt", "3", "64efc2b689907bd6"}),
                         [](const ::testing::TestParamInfo<Example>& param) {
                             std::string name = param.param.file;
                             return name.substr(0, name.find('-'));
                         });

struct BadScript {
    const char* name;
    const char* text;
    int line;
    const char* message;
};

void PrintTo(const BadScript& script, std::ostream* out) {
    *out << script.name;
}

class BadScriptLine : public NoughtsScript, public ::testing::WithParamInterface<BadScript> {};

TEST_P(BadScriptLine, StopsTheRunWithExitTwoNamingTheLine) {
    const fs::path script = Write("bad.txt", GetParam().text);
    const auto result = Run({"--script", script.string()});
    EXPECT_EQ(result.status, 2);
    // The program's last word; the game's log may come before it.
    const std::string expected = "noughts: " + script.string() + ":" +
                                 std::to_string(GetParam().line) + ": " + GetParam().message + "\n";
    EXPECT_TRUE(result.err.ends_with(expected)) << result.err;
}

INSTANTIATE_TEST_SUITE_P(
    Lines, BadScriptLine,
    ::testing::Values(
        BadScript{"UnknownCommand", "wait 1\n# fine\njump 3\n", 3,
                  "unknown command \"jump\" (in \"jump 3\")"},
        BadScript{"BadNumber", "press 10 ten\n", 1,
                  "y must be a number, not \"ten\" (in \"press 10 ten\")"},
        BadScript{"CellOutsideTheBoard", "shoot 4\nshoot 9\n", 2,
                  "the cell must be between 0 and 8, not 9 (in \"shoot 9\")"},
        BadScript{"ShotAfterTheResult", "shoot 0\nshoot 3\nshoot 1\nshoot 4\nshoot 2\nshoot 5\n", 6,
                  "cannot shoot: the match is decided (in \"shoot 5\")"},
        // Read as a button name only when the level is up: the run gives it a few seconds.
        BadScript{"UnknownButton", "wait 2\nclick NoSuchButton\n", 2,
                  "unknown button \"NoSuchButton\" (in \"click NoSuchButton\")"}),
    [](const ::testing::TestParamInfo<BadScript>& param) { return std::string(param.param.name); });

TEST_F(NoughtsScript, AMissingScriptFileIsRefusedBeforeTheBoot) {
    const auto result = Run({"--script", (scratch_ / "none.txt").string(), "--events"});
    EXPECT_EQ(result.status, 2);
    EXPECT_TRUE(result.out.empty()) << result.out;
    EXPECT_NE(result.err.find("none.txt"), std::string::npos) << result.err;
}

}  // namespace
