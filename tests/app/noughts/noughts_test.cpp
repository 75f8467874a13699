/*
 * Runs the game program with chosen options and judges it by its exit status, its two output
 * streams and the files it leaves in its data folder. The fixture gives a test a scratch folder
 * and a Run helper; a test then picks values out of the JSON event lines with Field and compares
 * them with the level names Catalogue reads from the shipped CSV. Two parameterised suites build
 * on the same fixture, one breaking a resource in a copied folder and one passing bad options;
 * both expect status 2 and a single error line.
 */
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>
#include <unistd.h>

#include "tests/support/program.h"
#include "tests/support/temp_folder.h"

namespace {

namespace fs = std::filesystem;
using testing_support::LineCount;
using testing_support::Lines;

// The scratch folder is made anew for a test and removed after it, so saved progress passes
// between runs of one test but not from one test to another.
class NoughtsProgram : public ::testing::Test {
protected:
    void SetUp() override {
        scratch_ = testing_support::TestFolderPath(
            "noughts-test", ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // A run that was killed never reached TearDown, so leftovers under the same path are
        // cleared before the folders are made.
        fs::remove_all(scratch_);
        fs::create_directories(scratch_ / "data");
    }
    void TearDown() override { fs::remove_all(scratch_); }

    // Runs within one test share the data folder: a second run finds what the first one saved,
    // which the --level test depends on.
    testing_support::ProgramResult Run(std::vector<std::string> args) {
        // The folder goes in front, so a test's own options come after it; the bad-run case with
        // an empty --data-dir needs its value to count over this one.
        args.insert(args.begin(), {"--data-dir", (scratch_ / "data").string()});
        return testing_support::RunProgram(NOUGHTS_PROGRAM, args, scratch_);
    }

    fs::path scratch_;
};

// The value of "key" in one event line: the text of a string, the digits of a number.
std::string Field(const std::string& line, const std::string& key) {
    // The quotes and colon are part of the search, so "level" does not match the value in
    // "event":"level_built". The first match in the line wins, and a missing key gives an empty
    // string.
    const std::string tag = "\"" + key + "\":";
    const std::size_t at = line.find(tag);
    if (at == std::string::npos)
        return "";
    std::size_t start = at + tag.size();
    // For "scene":"Gameplay", start is at the opening quote and the closing one is 9 further on,
    // so 8 characters are taken. Escaped quotes are not handled.
    if (line[start] == '"')
        return line.substr(start + 1, line.find('"', start + 1) - start - 1);
    return line.substr(start, line.find_first_of(",}", start) - start);
}

// The names of the shipped catalogue, in order (its "Level" column; the file has no quotes).
std::vector<std::string> Catalogue() {
    const auto lines =
        Lines(testing_support::ReadFile(std::string(NOUGHTS_SOURCE_DIR) + "/resources/Levels.csv"));
    std::vector<std::string> names;
    std::size_t column = 0;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        std::vector<std::string> fields;
        std::size_t start = 0;
        // Cuts at the commas: "1,Football1,x" gives "1" and "Football1" here, and the rest after
        // the last comma is added below, even when it is empty.
        for (std::size_t comma; (comma = lines[i].find(',', start)) != std::string::npos;
             start = comma + 1)
            fields.push_back(lines[i].substr(start, comma - start));
        fields.push_back(lines[i].substr(start));
        // The header row fixes the column for the rows after it. Without a "Level" heading the
        // index equals the header's length, so rows no longer than the header yield empty names.
        if (i == 0)
            column = static_cast<std::size_t>(std::find(fields.begin(), fields.end(), "Level") -
                                              fields.begin());
        else
            names.push_back(column < fields.size() ? fields[column] : "");
    }
    return names;
}

TEST_F(NoughtsProgram, EventsShowTheWholeBootInOrderEndingWithTheLevelBuilt) {
    const auto result = Run({"--headless", "--events", "--frames", "300"});
    ASSERT_EQ(result.status, 0) << result.err;
    const std::vector<std::string> boot{"scene_load_requested GameManager",
                                        "scene_loaded GameManager",
                                        "startup_state InitializingAnalytics",
                                        "startup_state InitializingConfig",
                                        "startup_state Initialized",
                                        "scene_load_requested Gameplay",
                                        "scene_load_started Gameplay",
                                        "scene_loaded Gameplay",
                                        "view_opened Gameplay",
                                        "level_built " + Catalogue().at(0),
                                        "shield_hidden LoadingShield",
                                        "shield_hidden Splash"};
    // Events outside the expected list are skipped, but a listed one is added each time it occurs,
    // so a repeated step fails the comparison just as a missing or misplaced one does.
    std::vector<std::string> seen;
    long lastFrame = 0;
    for (const auto& line : Lines(result.out)) {
        ASSERT_TRUE(line.starts_with("{\"frame\":") && line.ends_with("}")) << line;
        const long frame = std::stol(Field(line, "frame"));
        EXPECT_GE(frame, lastFrame) << "frames never go back";
        lastFrame = frame;
        EXPECT_FALSE(Field(line, "time").empty()) << line;
        const std::string event = Field(line, "event");
        // The subject is the first of scene, state, template and shield that has a value; for
        // level_built that is the template, giving for instance "level_built Football1".
        std::string subject = Field(line, "scene");
        for (const char* key : {"state", "template", "shield"}) {
            if (subject.empty())
                subject = Field(line, key);
        }
        const std::string entry = event + " " + subject;
        if (std::find(boot.begin(), boot.end(), entry) != boot.end())
            seen.push_back(entry);
    }
    EXPECT_EQ(seen, boot) << result.out;
    EXPECT_NE(result.out.find("\"level\":1"), std::string::npos);
    const std::string log = testing_support::ReadFile(scratch_ / "data" / "analytics.jsonl");
    EXPECT_NE(log.find("\"call\":\"collection\""), std::string::npos) << log;
    EXPECT_TRUE(fs::exists(scratch_ / "data" / "save.dat"));
}

TEST_F(NoughtsProgram, LevelSetsTheProfileLevelBeforeTheBoot) {
    const auto names = Catalogue();
    ASSERT_GE(names.size(), 2u);
    // Level numbers wrap round the catalogue: with three names, level 5 is index 4 % 3 = 1, the
    // second name, while the reported level stays 5.
    const std::string fifth = names[4 % names.size()];
    // The order matters: 0 and -4 are raised to level 1, and the last run leaves that 1 in the
    // profile for the run after the loop.
    for (const auto& [given, built, level] :
         {std::tuple{"5", fifth, "5"}, {"0", names[0], "1"}, {"-4", names[0], "1"}}) {
        const auto result = Run({"--headless", "--events", "--frames", "30", "--level", given});
        ASSERT_EQ(result.status, 0) << result.err;
        const std::size_t at = result.out.find("\"event\":\"level_built\"");
        ASSERT_NE(at, std::string::npos) << given;
        // The slice runs from the event's key to the end of its line, so only fields written after
        // "event" can be found.
        const std::string line = result.out.substr(at, result.out.find('\n', at) - at);
        EXPECT_EQ(Field("{" + line, "template"), built) << given;
        EXPECT_EQ(Field("{" + line, "level"), level) << given;
    }
    // The level was stored: a run without --level plays it again.
    const auto again = Run({"--headless", "--events", "--frames", "30"});
    EXPECT_NE(again.out.find("\"level\":1,\"template\":\"" + names[0] + "\""), std::string::npos);
}

struct BrokenResource {
    // Becomes the end of the test's name, so it must be unique and made of letters, digits or
    // underscores.
    const char* name;
    const char* file;      // relative to the copied resources; "@" stands for the first level
    const char* contents;  // nullptr: removed
    const char* named;     // what the one line must name
};

class NoughtsBrokenResource : public NoughtsProgram,
                              public ::testing::WithParamInterface<BrokenResource> {};

TEST_P(NoughtsBrokenResource, FailsTheBootNamingTheFileAndExitsTwo) {
    const fs::path resources = scratch_ / "resources";
    // The damage is done to a copy inside the scratch folder, which leaves the shipped resources
    // intact for the other tests.
    fs::copy(std::string(NOUGHTS_SOURCE_DIR) + "/resources", resources,
             fs::copy_options::recursive);
    // Catalogue reads the shipped CSV, not the copy, so the first level's name is known whichever
    // file is broken. Only the first "@" is replaced.
    const auto expand = [](std::string text) {
        if (const std::size_t at = text.find('@'); at != std::string::npos)
            text.replace(at, 1, Catalogue().at(0));
        return text;
    };
    const std::string file = expand(GetParam().file);
    // Opening the stream empties the old file, and the temporary is closed at the end of the
    // statement, so the new text is on disk before the program starts.
    if (GetParam().contents)
        std::ofstream(resources / file) << GetParam().contents;
    else
        fs::remove(resources / file);
    const auto result = Run({"--headless", "--frames", "300", "--resources", resources.string()});
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(LineCount(result.err), 1u) << result.err;
    EXPECT_NE(result.err.find(expand(GetParam().named)), std::string::npos) << result.err;
}

// The damage ranges from a missing file and cut-off JSON to well-formed content of the wrong
// shape: a Level component alone, a CSV without the "Level" heading, an array for a scene. Missing
// files are looked for by name without the extension.
INSTANTIATE_TEST_SUITE_P(
    Cases, NoughtsBrokenResource,
    ::testing::Values(
        BrokenResource{"LevelTemplate", "Levels/@.json", "{\"objects\": [", "Levels/@.json"},
        BrokenResource{"MissingTemplate", "Levels/@.json", nullptr, "Levels/@"},
        BrokenResource{"IncompleteLevel", "Levels/@.json",
                       R"({"objects": [{"name": "Lone", "components": [{"type": "Level"}]}]})",
                       "Levels/@.json"},
        BrokenResource{"Catalogue", "Levels.csv", "Name\nLevel1\n", "Levels"},
        BrokenResource{"GameplayScene", "scenes/Gameplay.json", "[]", "scenes/Gameplay.json"},
        BrokenResource{"BootScene", "scenes/GameManager.json", nullptr, "GameManager"}),
    [](const auto& test) { return std::string(test.param.name); });

TEST_F(NoughtsProgram, HeadlessBootRunsTheGivenFramesAndExitsZero) {
    const auto result = Run({"--headless", "--frames", "600", "--seed", "7"});
    EXPECT_EQ(result.status, 0) << result.err;
}

TEST_F(NoughtsProgram, HelpAndVersionExitZero) {
    const auto help = Run({"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("--headless"), std::string::npos);
    const auto version = Run({"--version"});
    EXPECT_EQ(version.status, 0);
    // The version must match to the last byte, newline included, while the help text need only
    // mention one flag.
    EXPECT_EQ(version.out, std::string("noughts ") + NOUGHTS_VERSION + "\n");
}

struct BadRun {
    std::vector<std::string> args;
    std::string named;  // what the one line must name
};

class NoughtsBadRun : public NoughtsProgram, public ::testing::WithParamInterface<BadRun> {};

TEST_P(NoughtsBadRun, PrintsOneLineNamingTheFaultAndExitsTwo) {
    const auto result = Run(GetParam().args);
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(LineCount(result.err), 1u) << result.err;
    EXPECT_NE(result.err.find(GetParam().named), std::string::npos) << result.err;
    // Nothing may reach standard output: the fault belongs on the error stream alone.
    EXPECT_TRUE(result.out.empty());
}

// Without a name generator the cases are numbered by position, so inserting one renames those
// after it. Zero is refused as a frame count and as a window width, and Gameplay is a scene that
// exists but cannot be booted on its own.
INSTANTIATE_TEST_SUITE_P(
    Cases, NoughtsBadRun,
    ::testing::Values(BadRun{{"--frames", "nope"}, "--frames"},
                      BadRun{{"--frames", "0"}, "--frames"}, BadRun{{"--seed", "-3"}, "--seed"},
                      BadRun{{"--bogus"}, "--bogus"},
                      BadRun{{"--headless", "--scene", "NoSuchScene"}, "NoSuchScene"},
                      BadRun{{"--headless", "--scene"}, "--scene"},
                      BadRun{{"--headless", "--frames", "300", "--scene", "Gameplay"},
                             "cannot boot the scene 'Gameplay': "},
                      BadRun{{"--headless", "--level", "x"}, "--level"},
                      BadRun{{"--headless", "--level", "2.5"}, "--level"},
                      BadRun{{"--headless", "--resources", "/no-such-folder"}, "--resources"},
                      BadRun{{"--window-size", "540"}, "--window-size"},
                      BadRun{{"--window-size", "0x960"}, "--window-size"},
                      BadRun{{"--headless", "--screenshot", ""}, "--screenshot"},
                      BadRun{{"--headless", "--data-dir", ""}, "the data folder is empty"},
                      BadRun{
                          {"--headless", "--frames", "1", "--screenshot", "/no-such-folder/a.png"},
                          "/no-such-folder"}));

}  // namespace
