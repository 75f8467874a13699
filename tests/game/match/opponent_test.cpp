// The computer opponent's choice of cell at each skill, its names, and the recorder that writes a
// session as a match script which plays back the very input the session was given.
#include "game/match/opponent.h"

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/core/random.h"
#include "platform/core/statics.h"

#include "game/match/cells.h"
#include "game/match/match_recording.h"
#include "game/match/match_script.h"

#include "tests/support/temp_folder.h"

namespace {

using match::Board;
using match::CellChoice;
constexpr int X = match::kCross;
constexpr int O = match::kNought;

struct Choice {
    const char* name;
    Board board;
    int sign;
    CellChoice choice;
    std::set<int> allowed;  // the cells a right choice may be
};

void PrintTo(const Choice& choice, std::ostream* out) {
    *out << choice.name;
}

class ChooseCell : public ::testing::TestWithParam<Choice> {};

TEST_P(ChooseCell, PicksOnlyWhatTheSkillAllows) {
    const Choice& c = GetParam();
    // Every seed must give a right answer, not only the first.
    for (std::uint64_t seed = 1; seed <= 20; ++seed) {
        engine::Random::Seed(seed);
        const int cell = match::ChooseCell(c.board, c.sign, c.choice);
        EXPECT_TRUE(c.allowed.count(cell)) << "seed " << seed << " chose " << cell;
    }
}

// Boards are row by row from the top left; X is the opponent, to play unless the row says O.
INSTANTIATE_TEST_SUITE_P(
    Boards, ChooseCell,
    ::testing::Values(
        Choice{
            "RandomTakesOnlyFreeCells", {X, O, X, O, 0, O, X, 0, O}, X, CellChoice::Random, {4, 7}},
        Choice{"FullBoardHasNoCell", {X, O, X, O, X, O, O, X, O}, X, CellChoice::Best, {-1}},
        Choice{
            "WinOrBlockTakesTheWin", {X, X, 0, O, O, 0, 0, 0, 0}, X, CellChoice::WinOrBlock, {2}},
        Choice{"WinOrBlockBlocks", {O, O, 0, X, 0, 0, 0, 0, 0}, X, CellChoice::WinOrBlock, {2}},
        Choice{"WinOrBlockBlocksForTheUserToo",
               {X, X, 0, 0, 0, 0, 0, 0, 0},
               O,
               CellChoice::WinOrBlock,
               {2}},
        Choice{"BestWinsRatherThanBlocks", {O, O, 0, X, X, 0, 0, 0, 0}, X, CellChoice::Best, {5}},
        // O holds two corners with X in the centre: only an edge keeps X from a fork.
        Choice{"BestAvoidsTheFork", {O, 0, 0, 0, X, 0, 0, 0, O}, X, CellChoice::Best, {1, 3, 5, 7}},
        // Against a corner opening, only the centre draws.
        Choice{"BestAnswersACornerWithTheCentre",
               {O, 0, 0, 0, 0, 0, 0, 0, 0},
               X,
               CellChoice::Best,
               {4}}),
    [](const ::testing::TestParamInfo<Choice>& param) { return std::string(param.param.name); });

TEST(OpponentSkill, NamesRoundTripAndOthersAreRefused) {
    for (const char* name : {"off", "easy", "normal", "hard"}) {
        const auto skill = match::OpponentSkillFromName(name);
        ASSERT_TRUE(skill) << name;
        EXPECT_EQ(match::OpponentSkillName(*skill), name);
    }
    EXPECT_FALSE(match::OpponentSkillFromName("Hard"));
    EXPECT_FALSE(match::OpponentSkillFromName(""));
    EXPECT_THROW(match::ProfileFor(match::OpponentSkill::Off), std::invalid_argument);
    EXPECT_THROW(match::ProfileFor(static_cast<match::OpponentSkill>(7)), std::invalid_argument);
}

TEST(OpponentSkill, HarderAimsCloserAndThinksLess) {
    const auto easy = match::ProfileFor(match::OpponentSkill::Easy);
    const auto normal = match::ProfileFor(match::OpponentSkill::Normal);
    const auto hard = match::ProfileFor(match::OpponentSkill::Hard);
    EXPECT_GT(easy.aimSpread, normal.aimSpread);
    EXPECT_GT(normal.aimSpread, hard.aimSpread);
    // Even the hardest opponent misses now and then.
    EXPECT_GT(hard.aimSpread, 0.0f);
    EXPECT_GE(easy.thinkingFrames, normal.thinkingFrames);
    EXPECT_GE(normal.thinkingFrames, hard.thinkingFrames);
}

// A source that reports, frame by frame, the input a person gave.
class LiveInput final : public engine::InputSource {
public:
    explicit LiveInput(std::vector<std::vector<engine::InputEvent>> frames)
        : frames_(std::move(frames)) {}
    void Poll(const engine::InputClock&, std::vector<engine::InputEvent>& out) override {
        if (next_ < frames_.size()) {
            out.insert(out.end(), frames_[next_].begin(), frames_[next_].end());
        }
        ++next_;
    }

private:
    std::vector<std::vector<engine::InputEvent>> frames_;
    std::size_t next_ = 0;
};

struct NeverAims final : ShotAimer {
    bool ReadyToShoot() override { return false; }
    std::string WhyNeverReady() override { return ""; }
    ShotDrag Aim(int) override { return {}; }
};

using Frames = std::vector<std::vector<engine::InputEvent>>;

std::string Describe(const Frames& frames) {
    std::ostringstream out;
    for (std::size_t i = 0; i < frames.size(); ++i) {
        for (const engine::InputEvent& e : frames[i]) {
            out << i << ":" << static_cast<int>(e.kind) << "," << e.position.x << ","
                << e.position.y << "," << e.hasPosition << "," << static_cast<int>(e.key) << " ";
        }
    }
    return out.str();
}

struct Session {
    const char* name;
    Frames live;
    int armedFrom;  // the first frame that is recorded
    int length;     // frames the session runs
};

void PrintTo(const Session& session, std::ostream* out) {
    *out << session.name;
}

class Recording : public ::testing::TestWithParam<Session> {
protected:
    std::filesystem::path file_ = std::filesystem::temp_directory_path() /
                                  ("noughts-recording-" + std::to_string(::getpid()) + ".txt");
    void TearDown() override { std::filesystem::remove(file_); }
};

// What the recorded session was given, frame by frame, is what playing its file gives, frame by
// frame, up to the session's last frame, after which the replay is over.
TEST_P(Recording, ReplaysExactlyTheInputTheSessionWasGiven) {
    const Session& session = GetParam();
    Frames given;
    {
        int frame = 0;
        match::MatchRecorder recorder(std::make_unique<LiveInput>(session.live), file_, {"seed 0"},
                                      [&frame, &session] { return frame >= session.armedFrom; });
        for (; frame < session.length; ++frame) {
            given.emplace_back();
            recorder.Poll({frame, 0.0}, given.back());
        }
    }
    std::ifstream in(file_);
    std::stringstream text;
    text << in.rdbuf();
    MatchScript script = MatchScript::Parse(text.str(), "recording");
    EXPECT_TRUE(script.recorded()) << text.str();

    NeverAims aimer;
    MatchScriptPlayer player(std::move(script), aimer);
    Frames replayed(static_cast<std::size_t>(session.armedFrom));
    for (int frame = session.armedFrom; !player.finished(); ++frame) {
        ASSERT_LT(frame, session.length + 5) << "the replay runs past the session\n" << text.str();
        replayed.emplace_back();
        player.Poll({frame, 0.0}, replayed.back());
    }
    // The script's last poll ends it; the session's last frame is that one.
    EXPECT_EQ(replayed.size(), static_cast<std::size_t>(session.length)) << text.str();
    replayed.resize(static_cast<std::size_t>(session.length));
    EXPECT_EQ(Describe(replayed), Describe(given)) << text.str();
}

using E = engine::InputEvent;

E UpAt(engine::Vec2 at) {
    return E::Up(at);
}

INSTANTIATE_TEST_SUITE_P(
    Sessions, Recording,
    ::testing::Values(
        Session{"IdleOnly", {}, 3, 200},
        Session{"PressDragReleaseInOneFrameEach",
                {{},
                 {},
                 {},
                 {},
                 {E::Down({540, 503})},
                 {E::Move({541.337f, 700.5f})},
                 {UpAt({541.337f, 700.5f})}},
                2,
                130},
        // A fast hand: press, moves and release all in one frame are spread over frames.
        Session{"EverythingInOneFrame",
                {{}, {E::Down({10, 20}), E::Move({11, 30}), E::Move({12, 40}), UpAt({13, 50})}},
                0,
                12},
        Session{"KeysArePressedAndLetGo",
                {{E::KeyEvent(engine::Key::R, true)},
                 {},
                 {},
                 {E::KeyEvent(engine::Key::R, false), E::KeyEvent(engine::Key::Escape, true)},
                 {E::KeyEvent(engine::Key::Escape, false)}},
                0,
                9},
        Session{"InputBeforeTheStartIsDropped",
                {{E::Down({1, 1})}, {UpAt({1, 1})}, {}, {E::Down({5, 5})}, {UpAt({6, 6})}},
                2,
                70},
        // Longer than a wait line holds: idle frames are written as they pass.
        Session{"LongIdleBetweenPresses",
                [] {
                    Frames f(300);
                    f[10] = {E::Down({100, 100})};
                    f[200] = {UpAt({100, 100})};
                    return f;
                }(),
                0, 333}),
    [](const ::testing::TestParamInfo<Session>& param) { return std::string(param.param.name); });

// Neither a folder that does not exist nor a FIFO that nobody reads holds the game: each is
// reported at once, by name.
TEST(Recording, AFileThatCannotBeWrittenIsReportedAtOnce) {
    const engine::storage::testing::TempFolder folder;
    const std::string fifo = (folder / "fifo").string();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    for (const auto& [path, why] :
         {std::pair<std::string, std::string>{"/nonexistent-folder/session.txt", "No such file"},
          {fifo, "it is a FIFO that nobody reads"}}) {
        try {
            match::MatchRecorder recorder(nullptr, path, {}, nullptr);
            ADD_FAILURE() << "the recorder opened " << path;
        } catch (const engine::Error& error) {
            EXPECT_NE(std::string(error.what()).find("'" + path + "': " + why), std::string::npos)
                << error.what();
        }
    }
}

}  // namespace
