/*
 * Drives an InputState by hand, frame by frame, and checks what touches, mouse buttons, keys and
 * the screen size read afterwards. Each frame starts with BeginFrame, and ApplyAll then takes a
 * list of events and a callback for those it refuses. ApplyAll removes what it has dealt with and
 * leaves in the list what must wait, so the same list has to be passed again in the next frame.
 * The phase table runs whole sequences through RunFrames, while the other tests look at positions,
 * finger order, keys and the reasons for refusal.
 */
#include "platform/input/input_state.h"

#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace engine {
namespace {

using Kind = InputEvent::Kind;

// Runs frames of events through a state and returns what the primary touch and the mouse read
// in each frame, as compact text: phase letter (B M S E C, '-' for none), then d/h/u flags of
// mouse button 0, e.g. "B dh" for a press.
std::vector<std::string> RunFrames(const std::vector<std::vector<InputEvent>>& frames) {
    InputState state;
    // Lives outside the loop because ApplyAll leaves deferred events in it. New events go in
    // behind them, which keeps the order across frames; a fresh list per frame would lose the
    // release in "PressAndReleaseInOneFrame".
    std::vector<InputEvent> pending;
    std::vector<std::string> seen;
    for (const auto& frame : frames) {
        state.BeginFrame();
        pending.insert(pending.end(), frame.begin(), frame.end());
        state.ApplyAll(pending, [](const InputEvent&, const std::string&) {});
        const Touch* touch = state.FindTouch(0);
        // The letter is picked by the numeric value of the phase, so the string must follow the
        // order of the enumerators in TouchPhase.
        std::string s(1, touch ? "BMSEC"[static_cast<int>(touch->phase)] : '-');
        s += ' ';
        s += state.GetMouseButtonDown(0) ? "d" : "";
        s += state.GetMouseButton(0) ? "h" : "";
        s += state.GetMouseButtonUp(0) ? "u" : "";
        seen.push_back(s);
    }
    return seen;
}

// Leaves the pointer at its default, which is the primary one: the table expects this event to end
// touch 0.
InputEvent Cancel() {
    InputEvent e;
    e.kind = Kind::PointerCancel;
    e.hasPosition = false;
    return e;
}

// One row of the table. Both lists need the same length, because RunFrames gives one string per
// frame. An empty inner list is a frame with no new events, though deferred ones may still be
// applied in it.
struct PhaseCase {
    const char* name;
    std::vector<std::vector<InputEvent>> frames;
    std::vector<std::string> expected;
};

class TouchPhases : public testing::TestWithParam<PhaseCase> {};

TEST_P(TouchPhases, FollowThePointerFrameByFrame) {
    EXPECT_EQ(RunFrames(GetParam().frames), GetParam().expected);
}

const Vec2 kA{100.0f, 200.0f};
const Vec2 kB{150.0f, 260.0f};

// The phase compares the position with that at the start of the frame, so going from kA to kB and
// back reads as "S". In "TwoTapsInOneFrame" one of the four events is applied in each of the first
// four frames. An ended touch can be read only in the frame of its end, hence the "- " after it.
INSTANTIATE_TEST_SUITE_P(
    Sequences, TouchPhases,
    testing::Values(
        PhaseCase{
            "PressHoldMoveRelease",
            {{InputEvent::Down(kA)}, {}, {InputEvent::Move(kB)}, {}, {InputEvent::Up(kB)}, {}},
            {"B dh", "S h", "M h", "S h", "E u", "- "}},
        PhaseCase{"MoveBackToFrameStartIsStationary",
                  {{InputEvent::Down(kA)}, {InputEvent::Move(kB), InputEvent::Move(kA)}},
                  {"B dh", "S h"}},
        // A release in the frame of its press waits one frame, so both are seen.
        PhaseCase{"PressAndReleaseInOneFrame",
                  {{InputEvent::Down(kA), InputEvent::Up(kA)}, {}, {}},
                  {"B dh", "E u", "- "}},
        // A second press in the frame of a release waits too, and so does what follows it.
        PhaseCase{
            "TwoTapsInOneFrame",
            {{InputEvent::Down(kA), InputEvent::Up(kA), InputEvent::Down(kB), InputEvent::Up(kB)},
             {},
             {},
             {},
             {}},
            {"B dh", "E u", "B dh", "E u", "- "}},
        PhaseCase{"CancelEndsTheTouchAndReleasesTheButton",
                  {{InputEvent::Down(kA)}, {Cancel()}, {}},
                  {"B dh", "C u", "- "}},
        PhaseCase{"ReleaseOfNothingIsIgnored", {{InputEvent::Up(kA)}, {}}, {"- ", "- "}}),
    [](const auto& param) { return std::string(param.param.name); });

TEST(InputState, DeltaIsTheMovementSinceTheLastFrameAndThePressStaysWhereItWentDown) {
    InputState state;
    std::vector<InputEvent> events{InputEvent::Down({10, 10})};
    auto ignore = [](const InputEvent&, const std::string&) {};
    state.BeginFrame();
    state.ApplyAll(events, ignore);
    EXPECT_EQ(state.FindTouch(0)->deltaPosition, Vec2(0, 0));

    state.BeginFrame();
    // The delta covers the whole frame and not just the last event: from (10, 10) by way of (14,
    // 13) to (20, 30) gives (10, 20), where the last step alone would give (6, 17).
    events = {InputEvent::Move({14, 13}), InputEvent::Move({20, 30})};
    state.ApplyAll(events, ignore);
    EXPECT_EQ(state.FindTouch(0)->deltaPosition, Vec2(10, 20));
    EXPECT_EQ(state.mousePosition(), Vec2(20, 30));
    EXPECT_EQ(state.FindTouch(0)->pressPosition, Vec2(10, 10)) << "where it went down";
    EXPECT_EQ(state.mousePressPosition(), Vec2(10, 10));

    // No events are applied in this frame: BeginFrame alone must clear the delta and turn the
    // moved touch stationary.
    state.BeginFrame();
    EXPECT_EQ(state.FindTouch(0)->deltaPosition, Vec2(0, 0));
    EXPECT_EQ(state.FindTouch(0)->phase, TouchPhase::Stationary);
}

TEST(InputState, OtherFingersAreTouchesButNotTheMouse) {
    InputState state;
    // Finger 3 both goes down first and moves last, so a mouse that followed the first finger or
    // the latest event would read (2, 2) and not (5, 5).
    std::vector<InputEvent> events{InputEvent::Down({1, 1}, 3), InputEvent::Down({5, 5}, 0),
                                   InputEvent::Move({2, 2}, 3)};
    state.BeginFrame();
    state.ApplyAll(events, [](const InputEvent&, const std::string&) {});
    ASSERT_EQ(state.touches().size(), 2u);
    EXPECT_EQ(state.touches()[0].fingerId, 3);  // in the order the fingers went down
    EXPECT_EQ(state.touches()[0].position, Vec2(2, 2));
    EXPECT_EQ(state.touches()[1].fingerId, 0);
    EXPECT_EQ(state.mousePosition(), Vec2(5, 5));

    state.BeginFrame();
    events = {InputEvent::Up({5, 5}, 0)};
    state.ApplyAll(events, [](const InputEvent&, const std::string&) {});
    EXPECT_TRUE(state.GetMouseButtonUp(0));
    EXPECT_EQ(state.FindTouch(3)->phase, TouchPhase::Stationary);
}

TEST(InputState, HoverMovesTheMouseOnly) {
    InputState state;
    std::vector<InputEvent> events{InputEvent::Move({7, 8})};
    state.BeginFrame();
    state.ApplyAll(events, [](const InputEvent&, const std::string&) {});
    EXPECT_EQ(state.mousePosition(), Vec2(7, 8));
    EXPECT_TRUE(state.touches().empty());
    EXPECT_FALSE(state.GetMouseButton(0));
}

TEST(InputState, KeysAndSideButtonsAreSeenDownThenUp) {
    InputState state;
    InputEvent right = InputEvent::Down({1, 1});
    // Button 1 makes this a side-button press: it sets that mouse button but creates no touch and
    // leaves button 0 alone.
    right.button = 1;
    InputEvent rightUp = InputEvent::Up({1, 1});
    rightUp.button = 1;
    std::vector<InputEvent> events{InputEvent::KeyEvent(Key::R, true),
                                   InputEvent::KeyEvent(Key::R, false), right, rightUp};
    auto ignore = [](const InputEvent&, const std::string&) {};
    state.BeginFrame();
    state.ApplyAll(events, ignore);
    EXPECT_TRUE(state.GetKeyDown(Key::R));
    EXPECT_TRUE(state.GetKey(Key::R));
    EXPECT_FALSE(state.GetMouseButtonDown(1));  // waits behind the deferred key release
    EXPECT_TRUE(state.touches().empty());

    // The key release and the right press concern different controls, so both fit in this frame.
    // The right release has to wait for a third frame, because its press was only applied in this
    // one.
    state.BeginFrame();
    state.ApplyAll(events, ignore);
    EXPECT_TRUE(state.GetKeyUp(Key::R));
    EXPECT_FALSE(state.GetKey(Key::R));
    EXPECT_TRUE(state.GetMouseButtonDown(1));
    EXPECT_FALSE(state.GetMouseButtonDown(0));

    state.BeginFrame();
    state.ApplyAll(events, ignore);
    EXPECT_TRUE(state.GetMouseButtonUp(1));
    EXPECT_TRUE(events.empty());
}

TEST(InputState, NonsenseIsReportedAndChangesNothing) {
    InputState state;
    InputEvent badSize;
    badSize.kind = Kind::ScreenSize;
    badSize.position = {0, 100};
    // Four of the five events are refused, and their reasons come in event order: finger 2 and key
    // A were never down, the second press finds the pointer held, and the screen is 0 wide. Only
    // the press at (1, 1) takes effect.
    std::vector<InputEvent> events{InputEvent::Up({1, 1}, 2), InputEvent::KeyEvent(Key::A, false),
                                   InputEvent::Down({1, 1}), InputEvent::Down({2, 2}), badSize};
    std::vector<std::string> reasons;
    state.BeginFrame();
    state.ApplyAll(
        events, [&](const InputEvent&, const std::string& reason) { reasons.push_back(reason); });
    EXPECT_EQ(reasons, (std::vector<std::string>{"touch 2 is not down", "key A is not down",
                                                 "the primary pointer is already down",
                                                 "a screen size must be at least 1 by 1 pixel"}));
    EXPECT_EQ(state.touches().size(), 1u);
    // The refused press at (2, 2) must not have moved the mouse, and the screen keeps its starting
    // size.
    EXPECT_EQ(state.mousePosition(), Vec2(1, 1));
    EXPECT_EQ(state.screenSize(), Vec2(1080, 1920));
}

}  // namespace
}  // namespace engine
