// The computer opponent and session recordings, through the program: the opponent shoots its own
// turns while a script's shots wait for the user's, and a recorded session played back headless
// gives the recorded session's event stream byte for byte, also from a recording cut short.
#include <algorithm>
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
using testing_support::Lines;

class NoughtsSession : public ::testing::Test {
protected:
    void SetUp() override {
        scratch_ = testing_support::TestFolderPath(
            "noughts-session", ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(scratch_);
        fs::create_directories(scratch_);
    }
    void TearDown() override { fs::remove_all(scratch_); }

    // Each run gets a data folder of its own, so that the second starts as the first did;
    // `settings` is the text of its settings store, if any.
    testing_support::ProgramResult Run(std::vector<std::string> args,
                                       const std::string& settings = {}) {
        const fs::path data = scratch_ / ("data" + std::to_string(runs_++));
        fs::create_directories(data);
        if (!settings.empty()) {
            std::ofstream(data / "settings.json") << settings;
        }
        args.insert(args.begin(), {"--headless", "--data-dir", data.string()});
        return testing_support::RunProgram(NOUGHTS_PROGRAM, args, scratch_);
    }

    fs::path Write(const std::string& name, const std::string& text) {
        const fs::path path = scratch_ / name;
        std::ofstream(path) << text;
        return path;
    }

    fs::path scratch_;
    int runs_ = 0;
};

bool Has(const std::string& line, const std::string& text) {
    return line.find(text) != std::string::npos;
}

TEST_F(NoughtsSession, TheOpponentShootsItsTurnsAndTheScriptOnlyTheUsers) {
    const fs::path user = Write("user.txt", "shoot 4\nshoot 0\nshoot 8\nwait 600\n");
    const auto result =
        Run({"--level", "1", "--opponent", "hard", "--script", user.string(), "--events"});
    ASSERT_EQ(result.status, 0) << result.err;
    int moves = 0;
    bool announced = false;
    for (const std::string& line : Lines(result.out)) {
        if (Has(line, "\"event\":\"opponent_move\"")) {
            EXPECT_TRUE(Has(line, "\"skill\":\"hard\"")) << line;
            announced = true;
            ++moves;
        } else if (Has(line, "\"event\":\"press\"")) {
            // Every opponent press is the computer's, announced first; the script never
            // presses on the opponent's ball.
            EXPECT_EQ(Has(line, "\"side\":\"opponent\""), announced) << line;
            announced = false;
        }
    }
    EXPECT_GE(moves, 2) << result.out;
}

// The player's choice in the settings store holds when no flag is given; a value out of range is
// a warning, and the user shoots every turn as ever.
TEST_F(NoughtsSession, TheStoredChoiceHoldsWithoutTheFlag) {
    const fs::path user = Write("user.txt", "shoot 4\nwait 400\n");
    const auto stored =
        Run({"--level", "2", "--script", user.string(), "--events"}, R"({"Opponent": 2})");
    ASSERT_EQ(stored.status, 0) << stored.err;
    EXPECT_NE(stored.out.find("\"event\":\"opponent_move\""), std::string::npos) << stored.out;
    EXPECT_NE(stored.out.find("\"skill\":\"normal\""), std::string::npos);

    const auto flag =
        Run({"--level", "2", "--opponent", "off", "--script", user.string(), "--events"},
            R"({"Opponent": 2})");
    EXPECT_EQ(flag.out.find("opponent_move"), std::string::npos) << flag.out;

    const auto bad =
        Run({"--level", "2", "--script", user.string(), "--events"}, R"({"Opponent": 9})");
    ASSERT_EQ(bad.status, 0) << bad.err;
    EXPECT_EQ(bad.out.find("opponent_move"), std::string::npos) << bad.out;
    EXPECT_NE(bad.err.find("'Opponent' is 9"), std::string::npos) << bad.err;
}

TEST_F(NoughtsSession, AnUnknownSkillIsABadFlag) {
    const auto result = Run({"--opponent", "expert"});
    EXPECT_EQ(result.status, 2);
    EXPECT_NE(result.err.find("'expert'"), std::string::npos) << result.err;
}

TEST_F(NoughtsSession, ARecordingThatCannotBeWrittenStopsTheRunBeforePlay) {
    const auto result =
        Run({"--record", (scratch_ / "missing" / "session.txt").string(), "--events"});
    EXPECT_EQ(result.status, 2);
    EXPECT_NE(result.err.find("session.txt"), std::string::npos) << result.err;
    EXPECT_EQ(result.out.find("level_built"), std::string::npos) << result.out;
}

struct Replay {
    const char* name;
    std::vector<std::string> options;  // as given to both the session and its replay
    const char* script;                // the session's own input
};

void PrintTo(const Replay& replay, std::ostream* out) {
    *out << replay.name;
}

class RecordedSession : public NoughtsSession, public ::testing::WithParamInterface<Replay> {};

TEST_P(RecordedSession, ReplaysToTheSameStreamEvenWhenCutShort) {
    const Replay& replay = GetParam();
    const fs::path input = Write("input.txt", replay.script);
    const fs::path recording = scratch_ / "session.txt";
    std::vector<std::string> session = replay.options;
    session.insert(session.end(),
                   {"--script", input.string(), "--record", recording.string(), "--events"});
    const auto recorded = Run(session);
    ASSERT_EQ(recorded.status, 0) << recorded.err;
    ASSERT_NE(recorded.out.find("cell_marked"), std::string::npos) << recorded.out;

    std::vector<std::string> again = replay.options;
    again.insert(again.end(), {"--script", recording.string(), "--events"});
    const auto replayed = Run(again);
    ASSERT_EQ(replayed.status, 0) << replayed.err;
    EXPECT_EQ(replayed.out, recorded.out) << testing_support::ReadFile(recording);

    // A session killed half-way leaves whole lines: they replay the start of the same stream.
    const std::vector<std::string> lines = Lines(testing_support::ReadFile(recording));
    std::string half;
    for (std::size_t i = 0; i < lines.size() / 2; ++i) {
        half += lines[i] + "\n";
    }
    const fs::path cut = Write("cut.txt", half);
    again = replay.options;
    again.insert(again.end(), {"--script", cut.string(), "--events"});
    const auto partial = Run(again);
    ASSERT_EQ(partial.status, 0) << partial.err;
    // Its last frame also takes the level down as the run ends: the frames before it must match.
    std::vector<std::string> played = Lines(partial.out);
    ASSERT_FALSE(played.empty());
    const std::string last = played.back().substr(0, played.back().find(','));
    while (!played.empty() && played.back().rfind(last + ",", 0) == 0) {
        played.pop_back();
    }
    const std::vector<std::string> whole = Lines(recorded.out);
    ASSERT_GT(played.size(), 10u) << partial.out;
    ASSERT_LE(played.size(), whole.size());
    EXPECT_TRUE(std::equal(played.begin(), played.end(), whole.begin())) << partial.out;
}

INSTANTIATE_TEST_SUITE_P(
    Sessions, RecordedSession,
    ::testing::Values(
        // A hand that presses, drags in bursts, lets go and presses R.
        Replay{"HandOnFootball",
               {"--level", "1", "--seed", "3"},
               "wait 30\npress 461 507\nmove 481 704\nwait 3\nmove 501 1104\nrelease\n"
               "wait 400\ndrag 461 507 421 1154 4\nwait 200\nkey R\nwait 90\n"},
        Replay{"AgainstTheComputer",
               {"--level", "3", "--seed", "9", "--opponent", "normal"},
               "shoot 4\nshoot 0\nwait 300\n"}),
    [](const ::testing::TestParamInfo<Replay>& param) { return std::string(param.param.name); });

}  // namespace
