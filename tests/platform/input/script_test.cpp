/*
 * Checks the text format that turns lines such as "frame 2 press 10 20" into timed input events,
 * and the errors for lines it refuses. InputScript::Parse reads the text, a ScriptedInputSource
 * holds the result, and each Poll gives the events that have come due. Play and Describe turn
 * those events into short strings, so one list comparison covers kind, finger, button, key,
 * position, frame and source line. Bad input must end in a ScriptError that tells where the fault
 * is.
 */
#include "platform/input/script.h"

#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace engine {
namespace {

// Prints only the parts that matter for the kind of event, so a side-button press reads "down p0
// b1 7,7 @15" and a release without coordinates reads "up p0 @6".
std::string Describe(const InputEvent& e) {
    std::ostringstream s;
    switch (e.kind) {
        case InputEvent::Kind::PointerDown:
            s << "down";
            break;
        case InputEvent::Kind::PointerMove:
            s << "move";
            break;
        case InputEvent::Kind::PointerUp:
            s << "up";
            break;
        case InputEvent::Kind::PointerCancel:
            s << "cancel";
            break;
        case InputEvent::Kind::KeyDown:
            s << "keydown " << KeyName(e.key);
            break;
        case InputEvent::Kind::KeyUp:
            s << "keyup " << KeyName(e.key);
            break;
        case InputEvent::Kind::ScreenSize:
            s << "screen";
            break;
    }
    if (e.kind == InputEvent::Kind::PointerDown || e.kind == InputEvent::Kind::PointerMove ||
        e.kind == InputEvent::Kind::PointerUp || e.kind == InputEvent::Kind::PointerCancel) {
        s << " p" << e.pointer;
        if (e.button != 0) {
            s << " b" << e.button;
        }
    }
    // Keys and cancels never print a position, whatever their flag says, so the expected strings
    // do not depend on how the parser sets it for them.
    if (e.hasPosition && e.kind != InputEvent::Kind::KeyDown && e.kind != InputEvent::Kind::KeyUp &&
        e.kind != InputEvent::Kind::PointerCancel) {
        s << " " << e.position.x << "," << e.position.y;
    }
    s << " @" << e.sourceLine;
    return s.str();
}

// Plays a script at 60 frames a second and lists "frame: event" for every event reported.
std::vector<std::string> Play(const std::string& text, int frames) {
    ScriptedInputSource source(InputScript::Parse(text, "test.txt"));
    std::vector<std::string> seen;
    for (int frame = 0; frame < frames; ++frame) {
        std::vector<InputEvent> out;
        // Script lines can be timed by frame or by seconds, so the poll gets both. Dividing by
        // 60.0 keeps the fraction: frame 6 is 0.1 s, where an integer division would give 0.
        source.Poll({frame, frame / 60.0}, out);
        for (const InputEvent& e : out) {
            seen.push_back(std::to_string(frame) + ": " + Describe(e));
        }
    }
    // The caller must ask for enough frames to play the whole script: a last line at frame 39
    // needs 40, since counting starts at 0.
    EXPECT_TRUE(source.finished());
    return seen;
}

TEST(InputScript, PlaysEveryActionAtItsMoment) {
    const std::string text =
        "# a comment line, then a blank one\n"
        "\n"
        "frame 0 screen 540 960\n"
        "frame 2 press 10 20   # trailing comment\n"
        "frame +1 move 11.5 -3\n"
        "frame +1 release\n"
        "time 0.1 key press Escape\n"  // frame 6
        "time +0.05 tap 5 6\n"         // 0.15 s: frame 9
        "frame 20 drag 0 0 30 60 3\n"
        "frame 30 touch 2 down 1 1\n"
        "frame 30 touch 2 move 2 2\n"
        "frame 31 touch 2 up 3 3\n"
        "frame 32 touch 4 down 1 1\n"
        "frame 33 touch 4 cancel\n"
        "frame 34 button 1 down 7 7\n"
        "frame 35 button 1 up 7 7\n"
        "frame 36 key down r\n"
        "frame 37 key up Back\n"
        "frame 38 press 1 1\n"
        "frame 39 cancel\n";
    // One line can give several events. A key press goes down and up in the same frame, while a
    // tap releases one frame later. The drag over 3 frames from (0, 0) to (30, 60) presses in
    // frame 20, moves a third of the way in each of the next two, to (10, 20) and (20, 40), and
    // releases at its end in frame 23.
    EXPECT_EQ(Play(text, 40),
              (std::vector<std::string>{
                  "0: screen 540,960 @3", "2: down p0 10,20 @4",  "3: move p0 11.5,-3 @5",
                  "4: up p0 @6",          "6: keydown Escape @7", "7: keyup Escape @7",
                  "9: down p0 5,6 @8",    "10: up p0 5,6 @8",     "20: down p0 0,0 @9",
                  "21: move p0 10,20 @9", "22: move p0 20,40 @9", "23: up p0 30,60 @9",
                  "30: down p2 1,1 @10",  "30: move p2 2,2 @11",  "31: up p2 3,3 @12",
                  "32: down p4 1,1 @13",  "33: cancel p4 @14",    "34: down p0 b1 7,7 @15",
                  "35: up p0 b1 7,7 @16", "36: keydown R @17",    "37: keyup Escape @18",
                  "38: down p0 1,1 @19",  "39: cancel p0 @20",
              }));
}

// Editors that save "UTF-8 with BOM" put three bytes before the first moment.
TEST(InputScript, AByteOrderMarkBeforeTheFirstLineIsSkipped) {
    // The literal is split after the mark because the "f" of "frame" is a hex digit and would be
    // read as part of the last escape.
    EXPECT_EQ(Play("\xEF\xBB\xBF"
                   "frame 1 press 10 20\n",
                   2),
              (std::vector<std::string>{"1: down p0 10,20 @1"}));
}

TEST(InputScript, LinesDueInTheSamePollKeepScriptOrder) {
    // The first poll comes late (frame 5): everything due by then arrives at once, in order.
    ScriptedInputSource source(
        InputScript::Parse("frame 3 key down A\nframe 1 key down B\nframe 9 key down C\n"));
    std::vector<InputEvent> out;
    source.Poll({5, 5 / 60.0}, out);
    ASSERT_EQ(out.size(), 2u);
    // A is due at frame 3 and B at frame 1, yet A comes first: events that are due together are
    // not sorted by their moment. C waits for frame 9, so the source is not finished.
    EXPECT_EQ(out[0].key, Key::A);
    EXPECT_EQ(out[1].key, Key::B);
    EXPECT_FALSE(source.finished());
}

// The message is a fragment to look for in the error text, not the whole of it, and lines count
// from 1.
struct BadScript {
    const char* text;
    int line;
    const char* message;
};

class InputScriptErrors : public testing::TestWithParam<BadScript> {};

TEST_P(InputScriptErrors, NameTheLineAndTheFault) {
    try {
        InputScript::Parse(GetParam().text, "bad.txt");
        // Reached only when the bad text was accepted; FAIL also leaves the test. An exception of
        // another type is not caught here and fails the test too.
        FAIL() << "parsed: " << GetParam().text;
    } catch (const ScriptError& error) {
        EXPECT_EQ(error.line(), GetParam().line);
        EXPECT_NE(std::string(error.what()).find(GetParam().message), std::string::npos)
            << error.what();
        // Searching backwards from position 0 can match only at the very start, so this checks
        // that the text begins with the file name and line.
        EXPECT_EQ(std::string(error.what()).rfind("bad.txt:" + std::to_string(GetParam().line), 0),
                  0u)
            << error.what();
    }
}

// Several rows sit on an edge. 3601 is one above the longest drag, and 1099511627776 is 2 to the
// power 40, which would become 0 if cut to 32 bits and so get the "at least 1" message instead. A
// release may leave out its position, but once x is given, y is required. In the last row the
// carriage return is dropped and the escape byte must appear as visible text.
INSTANTIATE_TEST_SUITE_P(
    Faults, InputScriptErrors,
    testing::Values(BadScript{"frame 1 press 1 2\npress 3 4\n", 2, "starts with \"frame\""},
                    BadScript{"frame x press 1 2", 1, "the frame number must be a whole number"},
                    BadScript{"frame -1 press 1 2", 1, "must be at least 0"},
                    BadScript{"frame +2 press 1 2", 1, "needs an earlier frame line"},
                    BadScript{"time -0.5 press 1 2", 1, "must not be negative"},
                    BadScript{"frame 1 press 1", 1, "missing y"},
                    BadScript{"frame 1 press 1 nan", 1, "y must be a number"},
                    BadScript{"frame 1 press 1 2 3", 1, "unexpected \"3\""},
                    BadScript{"frame 1 jump 1 2", 1, "unknown action \"jump\""},
                    BadScript{"frame 1 key down Hyper", 1, "unknown key \"Hyper\""},
                    BadScript{"frame 1 key hold A", 1, "down, up or press"},
                    BadScript{"frame 1 key down", 1, "missing a key name"},
                    BadScript{"frame 1 touch 1 wiggle 1 1", 1, "down, move, up or cancel"},
                    BadScript{"frame 1 drag 0 0 1 1 0", 1, "frames must be at least 1"},
                    BadScript{"frame 1 screen 0 100", 1, "screen width must be at least 1"},
                    BadScript{"frame 1 button 5 down 1 1", 1, "mouse buttons are 1"},
                    BadScript{"frame 1 release 4\n", 1, "missing y"},
                    BadScript{"frame 1 drag 0 0 1 1 3601", 1, "a drag lasts at most 3600 frames"},
                    BadScript{"frame 1 drag 0 0 1 1 1099511627776", 1, "at most 3600 frames"},
                    BadScript{"frame 1 jump\x1b[2J\r", 1, R"(unknown action "jump\x1b[2J")"}));

// A line is echoed in its error quoted, escaped and cut, however long it is and whatever it holds.
TEST(InputScript, AnErrorEchoesAtMostTheStartOfItsLineEscaped) {
    // The line is 13 characters of text and then 10 * 1048576 control bytes, 10485773 bytes in
    // all.
    const std::string line = "frame 1 jump " + std::string(10 << 20, '\x07');
    try {
        InputScript::Parse(line, "bad.txt");
        FAIL();
    } catch (const ScriptError& error) {
        const std::string message = error.what();
        EXPECT_LT(message.size(), 1000u);
        // The raw control byte must not reach the message; only its escaped form may, as the next
        // check shows.
        EXPECT_EQ(message.find('\x07'), std::string::npos);
        EXPECT_NE(message.find("(in \"frame 1 jump \\x07\\x07"), std::string::npos) << message;
        // The full length is stated because the echoed part is cut and does not show it.
        EXPECT_NE(message.find(std::to_string(line.size()) + " bytes"), std::string::npos);
    }
}

TEST(InputScript, AFileThatCannotBeReadIsNamed) {
    try {
        // An unreadable file gives the same exception type as a bad line, so one handler can serve
        // both.
        InputScript::Load("/nonexistent/dir/taps.txt");
        FAIL();
    } catch (const ScriptError& error) {
        EXPECT_NE(std::string(error.what()).find("/nonexistent/dir/taps.txt"), std::string::npos);
    }
}

}  // namespace
}  // namespace engine
