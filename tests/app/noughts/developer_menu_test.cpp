// The developer menu through the program, as a developer plays it: the example script reveals it,
// picks level 5 from the selector and switches the experiment; the save file, the settings and
// the analytics log show it.
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <unistd.h>

#include "tests/support/program.h"
#include "tests/support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

class DeveloperMenu : public ::testing::Test {
protected:
    void SetUp() override {
        scratch_ = testing_support::TestFolderPath(
            "noughts-menu", ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(scratch_);
        fs::create_directories(scratch_ / "data");
    }
    void TearDown() override { fs::remove_all(scratch_); }

    testing_support::ProgramResult Run(const std::string& script) {
        return testing_support::RunProgram(
            NOUGHTS_PROGRAM,
            {"--headless", "--data-dir", (scratch_ / "data").string(), "--level", "1", "--script",
             std::string(NOUGHTS_SOURCE_DIR) + "/examples/" + script, "--events"},
            scratch_);
    }

    std::string Data(const std::string& file) const {
        return testing_support::ReadFile(scratch_ / "data" / file);
    }

    fs::path scratch_;
};

// The events in the order they must come, each found after the one before.
void ExpectInOrder(const std::string& out, const std::vector<std::string>& events) {
    std::size_t at = 0;
    for (const std::string& event : events) {
        const std::size_t found = out.find(event, at);
        ASSERT_NE(found, std::string::npos) << "no " << event << " after offset " << at << ":\n"
                                            << out;
        at = found + event.size();
    }
}

TEST_F(DeveloperMenu, TheExampleOpensTheMenuPicksLevelFiveAndSwitchesTheExperiment) {
    const auto result = Run("developer-menu.txt");
    ASSERT_EQ(result.status, 0) << result.err;
    const std::string key = "Test_" + std::string(NOUGHTS_VERSION);
    ExpectInOrder(result.out, {"\"event\":\"cheat_menu_shown\"",
                               "\"event\":\"scene_load_requested\",\"action\":\"ReloadScene\"",
                               "\"event\":\"level_built\",\"level\":5",
                               "\"event\":\"experiment_assigned\",\"key\":\"" + key +
                                   "\",\"index\":0,\"name\":\"Origin\"",
                               "\"event\":\"experiment_changed\",\"name\":\"NewFeature\"",
                               "\"event\":\"level_built\",\"level\":5"});
    EXPECT_NE(Data("settings.json").find("\"" + key + "\":0"), std::string::npos)
        << Data("settings.json");
    EXPECT_NE(Data("analytics.jsonl").find("\"name\":\"" + key + "_0\""), std::string::npos);
    const auto save = testing_support::RunProgram(
        NOUGHTS_BIN_DIR "/noughts-save", {"decode", (scratch_ / "data" / "save.dat").string()},
        scratch_);
    EXPECT_NE(save.out.find("\"level\":5"), std::string::npos) << save.out << save.err;

    // The next run of the same version reads the stored group and reports it again; the switch
    // lasted for its run only.
    const auto again = Run("developer-menu.txt");
    ASSERT_EQ(again.status, 0) << again.err;
    EXPECT_NE(again.out.find("\"index\":0,\"name\":\"Origin\""), std::string::npos);
}

}  // namespace
