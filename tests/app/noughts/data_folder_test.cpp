// A data folder that cannot be made costs the player their progress, not the game: the program
// plays on with the profile and the settings in memory, says so in one warning that names the
// folder and why, and exits as it would with a folder.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <unistd.h>

#include "tests/support/program.h"

namespace {

namespace fs = std::filesystem;

struct Unusable {
    const char* name;
    // The folder to give, made unusable below the scratch folder.
    std::function<fs::path(const fs::path& scratch)> make;
    const char* why;  // what the warning must say
};

void PrintTo(const Unusable& folder, std::ostream* out) {
    *out << folder.name;
}

class UnusableDataFolder : public ::testing::TestWithParam<Unusable> {
protected:
    void SetUp() override {
        scratch_ = fs::temp_directory_path() /
                   ("noughts-data-folder-" + std::to_string(::getpid()) + "-" + GetParam().name);
        fs::remove_all(scratch_);
        fs::create_directories(scratch_ / "data");
        // The won match, then the next level: saves come after the boot's first one too.
        std::ofstream(scratch_ / "play.txt")
            << testing_support::ReadFile(std::string(NOUGHTS_SOURCE_DIR) +
                                         "/examples/football-win.txt")
            << "click NextLevelButton\nwait 60\n";
        std::ofstream(scratch_ / "a-file") << "not a folder\n";
        fs::create_directories(scratch_ / "work");
    }
    void TearDown() override { fs::remove_all(scratch_); }

    testing_support::ProgramResult Play(const fs::path& dataFolder) {
        return testing_support::RunProgram(
            NOUGHTS_PROGRAM,
            {"--headless", "--data-dir", dataFolder.string(), "--level", "1", "--script",
             (scratch_ / "play.txt").string(), "--events"},
            scratch_, "cd " + testing_support::Quote((scratch_ / "work").string()) + " && ");
    }

    fs::path scratch_;
};

std::vector<std::string> LinesWith(const std::string& text, const std::string& part) {
    std::vector<std::string> found;
    std::size_t start = 0;
    for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
        const std::string line = text.substr(start, end - start);
        if (line.find(part) != std::string::npos)
            found.push_back(line);
    }
    return found;
}

TEST_P(UnusableDataFolder, ThePlayGoesOnInMemoryWithOneWarning) {
    const auto saved = Play(scratch_ / "data");
    ASSERT_EQ(saved.status, 0) << saved.err;
    ASSERT_TRUE(fs::exists(scratch_ / "data" / "save.dat"));

    const fs::path folder = GetParam().make(scratch_);
    const auto unsaved = Play(folder);
    EXPECT_EQ(unsaved.status, 0) << unsaved.err;
    EXPECT_EQ(unsaved.out, saved.out) << "the same match, event for event";
    const auto about = LinesWith(unsaved.err, folder.string());
    ASSERT_EQ(about.size(), 1u) << unsaved.err;
    EXPECT_NE(about[0].find(GetParam().why), std::string::npos) << about[0];
    EXPECT_NE(about[0].find("nothing is saved"), std::string::npos) << about[0];
    EXPECT_TRUE(LinesWith(unsaved.err, "[error]").empty()) << unsaved.err;
    EXPECT_EQ(LinesWith(unsaved.err, "save").size(), 1u) << "no later save says a word";
    EXPECT_EQ(testing_support::ReadFile((scratch_ / "a-file").string()), "not a folder\n");
    EXPECT_FALSE(fs::is_directory(folder)) << "nothing was made in its place";
    EXPECT_TRUE(fs::is_empty(scratch_ / "work")) << "nor anywhere else";
}

INSTANTIATE_TEST_SUITE_P(
    Folders, UnusableDataFolder,
    ::testing::Values(Unusable{"AFileInItsPlace", [](const fs::path& s) { return s / "a-file"; },
                               "Not a directory"},
                      Unusable{"UnderAFile",
                               [](const fs::path& s) { return s / "a-file" / "data"; },
                               "Not a directory"},
                      Unusable{"InProc",
                               [](const fs::path&) { return fs::path("/proc/noughts-test/data"); },
                               "No such file or directory"}),
    [](const auto& test) { return std::string(test.param.name); });

}  // namespace
