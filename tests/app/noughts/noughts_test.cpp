#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <unistd.h>

#include "tests/support/program.h"

namespace {

namespace fs = std::filesystem;

class NoughtsProgram : public ::testing::Test {
protected:
    void SetUp() override {
        scratch_ = fs::temp_directory_path() /
                   ("noughts-test-" + std::to_string(::getpid()) + "-" +
                    ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(scratch_);
        fs::create_directories(scratch_ / "data");
    }
    void TearDown() override { fs::remove_all(scratch_); }

    testing_support::ProgramResult Run(std::vector<std::string> args) {
        args.insert(args.begin(), {"--data-dir", (scratch_ / "data").string()});
        return testing_support::RunProgram(NOUGHTS_PROGRAM, args, scratch_);
    }

    fs::path scratch_;
};

std::size_t LineCount(const std::string& text) {
    return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
}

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
    EXPECT_TRUE(result.out.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, NoughtsBadRun,
    ::testing::Values(BadRun{{"--frames", "nope"}, "--frames"},
                      BadRun{{"--frames", "0"}, "--frames"}, BadRun{{"--seed", "-3"}, "--seed"},
                      BadRun{{"--bogus"}, "--bogus"},
                      BadRun{{"--headless", "--scene", "NoSuchScene"}, "NoSuchScene"},
                      BadRun{{"--headless", "--scene"}, "--scene"},
                      BadRun{{"--window-size", "540"}, "--window-size"},
                      BadRun{{"--window-size", "0x960"}, "--window-size"},
                      BadRun{{"--headless", "--screenshot", ""}, "--screenshot"},
                      BadRun{
                          {"--headless", "--frames", "1", "--screenshot", "/no-such-folder/a.png"},
                          "/no-such-folder"}));

}  // namespace
