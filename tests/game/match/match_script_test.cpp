/*
 * Tests the match script from text to played input: parsing and loading a script, then turning its
 * commands into input events frame by frame. Parsing tests compare the command list or the exact
 * error text, which carries the file name, the line number and the quoted line. Playing tests poll
 * a MatchScriptPlayer through Play, which renders each frame as one string, so timing and order
 * are compared as plain lists. FakeAimer takes the place of the game when a script shoots, while
 * the click tests build a small engine world with real buttons.
 */
#include "game/match/match_script.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/core/file_read.h"
#include "platform/core/statics.h"
#include "platform/core/world.h"
#include "platform/widgets/button.h"
#include "platform/widgets/graphic.h"

namespace {

using Kind = MatchCommand::Kind;

std::string Describe(const engine::InputEvent& event) {
    std::ostringstream out;
    switch (event.kind) {
        case engine::InputEvent::Kind::PointerDown:
            out << "down " << event.position.x << " " << event.position.y;
            break;
        case engine::InputEvent::Kind::PointerMove:
            out << "move " << event.position.x << " " << event.position.y;
            break;
        case engine::InputEvent::Kind::PointerUp:
            out << "up";
            if (event.hasPosition) {
                out << " " << event.position.x << " " << event.position.y;
            }
            break;
        case engine::InputEvent::Kind::KeyDown:
            out << "keydown " << engine::KeyName(event.key);
            break;
        case engine::InputEvent::Kind::KeyUp:
            out << "keyup " << engine::KeyName(event.key);
            break;
        default:
            out << "other";
    }
    return out.str();
}

// Stands in for the game's aiming so a test decides when a ball is ready, whether it can ever be,
// and whether a drag exists. Tests set the public fields before polling and read aimed afterwards.
class FakeAimer : public ShotAimer {
public:
    int readyAfter = 0;  // polls answered "not ready" first
    // Handed to the player as the reason no ball will become ready; left empty, the player goes on
    // waiting.
    std::string never;
    bool fails = false;
    std::vector<int> aimed;

    // The count drops on every call: starting from 3, the calls see 3, 2 and 1 and answer false,
    // and the fourth sees 0 and answers true. Later values are negative, so it then stays ready.
    bool ReadyToShoot() override { return readyAfter-- <= 0; }
    std::string WhyNeverReady() override { return never; }
    // Throws before recording the cell, so aimed lists only the aims that succeeded. The drag is
    // the same for any cell, which lets a test expect fixed coordinates.
    ShotDrag Aim(int cell) override {
        if (fails) {
            throw engine::Error("no drag reaches cell " + std::to_string(cell));
        }
        aimed.push_back(cell);
        return {{100, 200}, {150, 700}};
    }
};

// One line per frame: the events the player gave in it, separated by "; ".
std::vector<std::string> Play(MatchScriptPlayer& player, int frames) {
    // Frame numbers start again at 1 on each call, so a test may call this several times on one
    // player and each call resumes the script where it stood. The loop ends early once the player
    // finishes, and the result can therefore be shorter than frames.
    std::vector<std::string> lines;
    for (int frame = 1; frame <= frames && !player.finished(); ++frame) {
        std::vector<engine::InputEvent> events;
        player.Poll({frame, frame / 60.0}, events);
        std::string line;
        for (const engine::InputEvent& event : events) {
            line += (line.empty() ? "" : "; ") + Describe(event);
        }
        // A frame without events still adds an empty string, so index i always stands for frame i
        // + 1 of this call.
        lines.push_back(line);
    }
    return lines;
}

TEST(MatchScript, ReadsEveryCommandWithCommentsAndBlankLines) {
    const MatchScript script = MatchScript::Parse(
        "# a whole match\n"
        "\n"
        "wait 30\n"
        "press 540 400   # on the ball\n"
        "move 545.5 700\n"
        "release\n"
        "drag 1 2 3 4\n"
        "drag 1 2 3 4 25\n"
        "shoot 8\n"
        "key r\n"
        "click ButtonNext\n",
        "win.txt");
    const std::vector<MatchCommand>& c = script.commands();
    ASSERT_EQ(c.size(), 9u);
    EXPECT_EQ(c[0].kind, Kind::Wait);
    EXPECT_EQ(c[0].frames, 30);
    EXPECT_EQ(c[0].line, 3);
    EXPECT_EQ(c[1].kind, Kind::Press);
    EXPECT_EQ(c[1].from, engine::Vec2(540, 400));
    EXPECT_EQ(c[1].text, "press 540 400");
    EXPECT_EQ(c[2].kind, Kind::Move);
    EXPECT_EQ(c[2].from, engine::Vec2(545.5f, 700));
    EXPECT_EQ(c[3].kind, Kind::Release);
    EXPECT_EQ(c[4].frames, MatchScript::kDefaultDragFrames);
    EXPECT_EQ(c[5].frames, 25);
    EXPECT_EQ(c[5].to, engine::Vec2(3, 4));
    EXPECT_EQ(c[6].kind, Kind::Shoot);
    EXPECT_EQ(c[6].cell, 8);
    EXPECT_EQ(c[7].key, engine::Key::R);
    EXPECT_EQ(c[8].object, "ButtonNext");
    EXPECT_EQ(c[8].line, 11);
}

// Editors that save "UTF-8 with BOM" put three bytes before the first command.
TEST(MatchScript, AByteOrderMarkBeforeTheFirstCommandIsSkipped) {
    // The hex escape ends at "w" because that is not a hex digit; a command beginning with a
    // letter from a to f would be swallowed into the last byte.
    const MatchScript script = MatchScript::Parse("\xEF\xBB\xBFwait 3\n", "bom.txt");
    ASSERT_EQ(script.commands().size(), 1u);
    EXPECT_EQ(script.commands()[0].kind, Kind::Wait);
    EXPECT_EQ(script.commands()[0].text, "wait 3");
}

// One rejected line and the core of its error. The test adds the file and line prefix and the
// quoted line, so message holds only the part between them.
struct BadLine {
    const char* text;
    const char* message;
};

class MatchScriptBadLine : public testing::TestWithParam<BadLine> {};

TEST_P(MatchScriptBadLine, StopsTheScriptNamingTheLine) {
    // The comment line counts, which puts the bad line at 3. The valid line after it shows that
    // the error names the culprit and not the last line read.
    const std::string text =
        std::string("wait 1\n# fine so far\n") + GetParam().text + "\nwait 2\n";
    try {
        MatchScript::Parse(text, "s.txt");
        FAIL() << "accepted " << GetParam().text;
    } catch (const engine::ScriptError& error) {
        EXPECT_EQ(error.line(), 3);
        EXPECT_EQ(std::string(error.what()), std::string("s.txt:3: ") + GetParam().message +
                                                 " (in \"" + GetParam().text + "\")");
    }
}

// The cases pin the edges of each command. A wait may be 0 frames but a drag needs at least 1,
// cells run from 0 to 8, and release takes either no position or a full one, so a single number is
// reported as too few arguments.
INSTANTIATE_TEST_SUITE_P(
    Lines, MatchScriptBadLine,
    testing::Values(BadLine{"jump 3", "unknown command \"jump\""},
                    BadLine{"wait", "wait needs 1 argument"},
                    BadLine{"wait -1", "the number of frames must be at least 0, not -1"},
                    BadLine{"wait 2.5", "the number of frames must be a whole number, not \"2.5\""},
                    BadLine{"press 10", "press needs 2 arguments"},
                    BadLine{"press 10 ten", "y must be a number, not \"ten\""},
                    BadLine{"move 1 2 3", "unexpected \"3\""},
                    BadLine{"release 4", "release needs 2 arguments"},
                    BadLine{"release 4 5 6", "unexpected \"6\""},
                    BadLine{"drag 1 2 3 4 0", "the number of frames must be at least 1, not 0"},
                    BadLine{"shoot 9", "the cell must be between 0 and 8, not 9"},
                    BadLine{"shoot x", "the cell must be a whole number, not \"x\""},
                    BadLine{"key Hyper", "unknown key \"Hyper\""},
                    BadLine{"click", "click needs 1 argument"}));

TEST(MatchScript, ReadsAdRequestsAndNamesABadFormat) {
    const MatchScript script =
        MatchScript::Parse("ad interstitial menu\nad rewarded shop\nad banner\n", "ads.txt");
    ASSERT_EQ(script.commands().size(), 3u);
    EXPECT_EQ(script.commands()[0].kind, Kind::Ad);
    EXPECT_EQ(script.commands()[0].adFormat, MatchCommand::AdFormat::Interstitial);
    EXPECT_EQ(script.commands()[0].placement, "menu");
    EXPECT_EQ(script.commands()[1].adFormat, MatchCommand::AdFormat::Rewarded);
    EXPECT_EQ(script.commands()[1].placement, "shop");
    EXPECT_EQ(script.commands()[2].adFormat, MatchCommand::AdFormat::Banner);
    for (const auto& [line, message] :
         {std::pair{"ad popup top",
                    "unknown ad format \"popup\" (interstitial, rewarded or banner)"},
          std::pair{"ad banner top", "unexpected \"top\""},
          std::pair{"ad rewarded", "ad needs 2 arguments"}}) {
        try {
            MatchScript::Parse(line, "ads.txt");
            ADD_FAILURE() << line;
        } catch (const engine::ScriptError& error) {
            EXPECT_EQ(std::string(error.what()),
                      std::string("ads.txt:1: ") + message + " (in \"" + line + "\")");
        }
    }
}

// However long a line is and whatever bytes it holds, its error is one short line: the command and
// the line are quoted, escaped and cut.
TEST(MatchScript, AnErrorEchoesAtMostTheStartOfItsLineEscaped) {
    // 10 << 20 is 10,485,760 bytes with no space among them, so the command word is as huge as the
    // line and both quotes have to be cut. The escape byte near the start and the carriage return
    // near the end are the bytes that must not come through raw.
    const std::string line = "jump\x1b[2J" + std::string(10 << 20, 'x') + "\rwait";
    try {
        MatchScript::Parse(line, "s.txt");
        FAIL();
    } catch (const engine::ScriptError& error) {
        const std::string message = error.what();
        EXPECT_LT(message.size(), 1000u);
        // rfind with position 0 can match only at the start, which makes this a prefix test. The
        // raw string holds a literal backslash followed by x1b, the escaped form of the byte.
        EXPECT_EQ(message.rfind(R"(s.txt:1: unknown command "jump\x1b[2Jxxx)", 0), 0u) << message;
        EXPECT_EQ(message.find('\x1b'), std::string::npos);
        EXPECT_EQ(message.find('\r'), std::string::npos);
    }
}

TEST(MatchScript, AnUnreadableFileIsNamedAndNothingBlocksOrFloodsTheReader) {
    // The process id keeps test runs going on at the same time out of each other's folder.
    const std::filesystem::path folder = std::filesystem::temp_directory_path() /
                                         ("match-script-test-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    // Opening a FIFO for reading normally blocks until a writer appears, and none does here, so a
    // loader that simply opened the path would hang the test.
    ASSERT_EQ(::mkfifo((folder / "fifo.txt").c_str(), 0600), 0);
    // One byte over the limit, and all of it blank lines, which parse without complaint, so only
    // the size can be the reason for refusal. The temporary stream closes at the end of the
    // statement, before the file is loaded.
    std::ofstream(folder / "large.txt") << std::string(engine::kScriptLimit.bytes + 1, '\n');
    const std::pair<std::filesystem::path, std::string> cases[] = {
        {"/nonexistent/win.txt", "cannot read /nonexistent/win.txt: no such file"},
        {folder / "fifo.txt",
         "cannot read " + (folder / "fifo.txt").string() + ": it is a FIFO, not a regular file"},
        {folder / "large.txt",
         "cannot read " + (folder / "large.txt").string() + ": it is " +
             std::to_string(engine::kScriptLimit.bytes + 1) + " bytes, more than the " +
             std::to_string(engine::kScriptLimit.bytes) + " a script may hold"},
    };
    for (const auto& [path, message] : cases) {
        try {
            MatchScript::Load(path);
            ADD_FAILURE() << path << " was read";
        } catch (const engine::ScriptError& error) {
            EXPECT_EQ(std::string(error.what()), message);
        }
    }
    std::filesystem::remove_all(folder);
}

TEST(MatchScriptPlayer, PlaysEachCommandInTheFramesAfterThePreviousOne) {
    FakeAimer aimer;
    MatchScriptPlayer player(MatchScript::Parse("wait 2\n"
                                                "press 10 20\n"
                                                "move 30 40\n"
                                                "release\n"
                                                "wait 0\n"
                                                "drag 0 0 40 80 4\n"
                                                "key Escape\n"
                                                "wait 1\n"),
                             aimer);
    // The drag of 4 frames from (0, 0) to (40, 80) takes five: the press, then a move by a quarter
    // of the way, (10, 20), in each of the next four, with the release sharing the last. A key
    // takes two frames, one down and one up. In total 2 + 1 + 1 + 1 + 0 + 5 + 2 + 1 frames and the
    // closing one make 14.
    const std::vector<std::string> expected = {
        "",  // wait 2
        "",
        "down 10 20",
        "move 30 40",
        "up",  // release; the wait of 0 gives way at once
        "down 0 0",
        "move 10 20",
        "move 20 40",
        "move 30 60",
        "move 40 80; up 40 80",
        "keydown Escape",
        "keyup Escape",
        "",  // wait 1
        "",  // the frame in which the script finds itself at its end
    };
    // 100 is only a ceiling; the comparison also proves that the player finished after exactly 14
    // frames.
    EXPECT_EQ(Play(player, 100), expected);
    EXPECT_TRUE(player.finished());
    EXPECT_FALSE(player.error());
}

TEST(MatchScriptPlayer, ShootWaitsForAReadyBallThenPlaysTheAimedDrag) {
    FakeAimer aimer;
    aimer.readyAfter = 3;
    MatchScriptPlayer player(MatchScript::Parse("shoot 4\n"), aimer);
    std::vector<int> started;
    player.onCommand = [&](const MatchCommand& command) { started.push_back(command.line); };
    const std::vector<std::string> lines = Play(player, 100);
    // Three frames of waiting, the press, then one move per drag frame. The release falls in the
    // last move's frame and ends the script there, with no empty frame after it.
    ASSERT_EQ(lines.size(), 3u + MatchScript::kDefaultDragFrames + 1u);
    EXPECT_EQ(lines[2], "");
    EXPECT_EQ(lines[3], "down 100 200");
    EXPECT_EQ(lines.back(), "move 150 700; up 150 700");
    EXPECT_EQ(aimer.aimed, std::vector<int>{4});
    EXPECT_EQ(started, std::vector<int>{1});  // announced once, not on every frame of waiting
}

// One way for a shot to fail: name becomes the test's suffix, the next three fields configure
// FakeAimer, and message is the error without its file prefix and quoted line.
struct ShootFault {
    const char* name;
    std::string never;
    bool fails;
    int readyAfter;
    std::string message;
};

class MatchScriptPlayerShootFault : public testing::TestWithParam<ShootFault> {};

TEST_P(MatchScriptPlayerShootFault, StopsWithTheLine) {
    FakeAimer aimer;
    aimer.never = GetParam().never;
    aimer.fails = GetParam().fails;
    aimer.readyAfter = GetParam().readyAfter;
    MatchScriptPlayer player(MatchScript::Parse("wait 1\nshoot 2\nwait 5\n", "m.txt"), aimer);
    // The extra 10 frames cover the leading wait and the frame in which patience runs out. Play
    // returns sooner when the error ends the script.
    Play(player, MatchScriptPlayer::kPatienceFrames + 10);
    ASSERT_TRUE(player.error());
    EXPECT_EQ(player.error()->line(), 2);
    EXPECT_EQ(std::string(player.error()->what()),
              "m.txt:2: " + GetParam().message + " (in \"shoot 2\")");
    // An error finishes the player even though "wait 5" has not been played.
    EXPECT_TRUE(player.finished());
}

// MatchOver and NeverReady both have a ball that stays unready past the limit; only the reason
// given by the aimer separates them. NoDrag is ready at the first poll, so it gets as far as Aim,
// whose exception text is reported with the script line added.
INSTANTIATE_TEST_SUITE_P(
    Faults, MatchScriptPlayerShootFault,
    testing::Values(ShootFault{"MatchOver", "the match is decided", false, 1000000,
                               "cannot shoot: the match is decided"},
                    ShootFault{"NoDrag", "", true, 0, "no drag reaches cell 2"},
                    ShootFault{"NeverReady", "", false, 1000000,
                               "no ball became ready to shoot within " +
                                   std::to_string(MatchScriptPlayer::kPatienceFrames) + " frames"}),
    [](const testing::TestParamInfo<ShootFault>& param) { return std::string(param.param.name); });

// Two result panels hold a button of the same name; only the shown one is clicked, and two shown
// at once are named.
TEST(MatchScriptPlayer, ClickTakesTheShownButtonOfItsName) {
    // The player is given no world, so engine state left by an earlier test is cleared before this
    // one builds its own.
    engine::Statics::ResetAll();
    engine::World world;
    engine::SceneObject& fail = world.CreateObject("PanelFail");
    engine::SceneObject& draw = world.CreateObject("PanelDraw");
    int failClicks = 0;
    int drawClicks = 0;
    // Each button is a child of its panel, so switching the panel off hides the button without
    // touching the button itself.
    world.CreateObject("ReplayButton", &fail.transform())
        .AddComponent<engine::Button>()
        .onClick.AddListener([&] { ++failClicks; });
    world.CreateObject("ReplayButton", &draw.transform())
        .AddComponent<engine::Button>()
        .onClick.AddListener([&] { ++drawClicks; });
    fail.SetActive(false);

    FakeAimer aimer;
    MatchScriptPlayer player(MatchScript::Parse("click ReplayButton\nclick ReplayButton\n"), aimer);
    // A single frame is enough for a click on a shown button, and the listener has run by the time
    // Play returns.
    Play(player, 1);
    EXPECT_EQ(drawClicks, 1);
    EXPECT_EQ(failClicks, 0);
    // Now both panels are shown, so the second click has two candidates and must stop with an
    // error that lists their paths.
    fail.SetActive(true);
    Play(player, 1);
    ASSERT_TRUE(player.error());
    EXPECT_EQ(player.error()->line(), 2);
    EXPECT_NE(std::string(player.error()->what())
                  .find("2 shown buttons are named \"ReplayButton\": PanelFail/ReplayButton, "
                        "PanelDraw/ReplayButton"),
              std::string::npos)
        << player.error()->what();
    // The ambiguous click pressed neither button; the sum is still the one click from the first
    // frame.
    EXPECT_EQ(failClicks + drawClicks, 1);
}

// Separates two reasons for waiting. A button that exists but is hidden is waited for and clicked
// once its panel appears, while a name that no object bears ends in an error after
// kUnknownButtonFrames.
TEST(MatchScriptPlayer, ClickWaitsForTheButtonToTakeClicks) {
    engine::Statics::ResetAll();
    engine::World world;
    engine::SceneObject& panel = world.CreateObject("PanelWin");
    panel.SetActive(false);
    engine::SceneObject& next = world.CreateObject("ButtonNext", &panel.transform());
    engine::Button& button = next.AddComponent<engine::Button>();
    int clicks = 0;
    button.onClick.AddListener([&] { ++clicks; });

    FakeAimer aimer;
    MatchScriptPlayer player(MatchScript::Parse("click ButtonNext\nclick Missing\n"), aimer);
    Play(player, 5);
    EXPECT_EQ(clicks, 0);
    panel.SetActive(true);
    Play(player, 1);
    EXPECT_EQ(clicks, 1);
    // Runs past the limit for unknown names so that the second command's error is certain to have
    // been raised.
    Play(player, MatchScriptPlayer::kUnknownButtonFrames + 10);
    ASSERT_TRUE(player.error());
    EXPECT_EQ(player.error()->line(), 2);
    EXPECT_NE(std::string(player.error()->what()).find("unknown button \"Missing\""),
              std::string::npos);
}

}  // namespace
