// Animators through the engine: a character with a Hips/Leg/Foot chain, frames on the headless
// clock (1/60 s), events recorded by a listener component on the animator's object.
#include "platform/anim/animator.h"

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/anim/controller.h"
#include "platform/core/log.h"
#include "platform/core/reflection.h"
#include "platform/core/resources.h"
#include "platform/core/statics.h"
#include "platform/core/template.h"
#include "platform/core/world.h"

namespace engine {
namespace {

// Writes every call it gets into one journal, so tests can check order across components.
std::vector<std::string> gJournal;

// Receives the clip events. SetUp registers its methods under the names that the clips' "function"
// fields use, and each call leaves one line in gJournal.
struct Listener : Behaviour {
    // Optional, and empty unless a test sets it. It runs inside the event call, so a test can
    // drive the animator from within the animation pass.
    std::function<void(const std::string&)> onCall;
    void Note(const std::string& line) {
        // The line is recorded before the callback runs, so the journal keeps the order of events
        // even when the callback changes the animator's state.
        gJournal.push_back(line);
        if (onCall) {
            onCall(line);
        }
    }
    // Writes the bare number, so that a frame's events join into text such as "3 0", the form the
    // EventSteps table compares with.
    void Hit(int value) { Note(std::to_string(value)); }
    void EventThrowBall() { Note("EventThrowBall"); }
    void Step(int value) { Note("Step " + std::to_string(value)); }
    void Say(const std::string& text) { Note("Say " + text); }
};

// Builds one character for each test. Clip paths are relative to the animator's object, Kicker:
// "Hips/Leg/Foot" names the foot and "" names Kicker itself.
class AnimatorTest : public testing::Test {
protected:
    // Statics and gJournal outlive a single test, so both are reset here. Lines left from an
    // earlier test would break the comparisons of the whole journal.
    void SetUp() override {
        Statics::ResetAll();
        gJournal.clear();
        RegisterAnimationTypes();
        // The names given here are what events look up, so they must match the "function" texts in
        // the JSON. Hit and Step take the event's "int", Say takes its "string", and
        // EventThrowBall takes no argument.
        TypeRegistry::Register<Listener>("Listener")
            .Operation("Hit", &Listener::Hit)
            .Operation("EventThrowBall", &Listener::EventThrowBall)
            .Operation("Step", &Listener::Step)
            .Operation("Say", &Listener::Say);
        // The macro has to expand to a string literal, as it is joined to the path by literal
        // concatenation.
        Resources::SetRoot(NOUGHTS_SOURCE_DIR "/tests/fixtures");
        kicker_ = &world_.CreateObject("Kicker");
        hips_ = &world_.CreateObject("Hips", &kicker_->transform()).transform();
        leg_ = &world_.CreateObject("Leg", hips_).transform();
        foot_ = &world_.CreateObject("Foot", leg_).transform();
        listener_ = &kicker_->AddComponent<Listener>();
    }

    // Parses the JSON and puts an animator playing it on Kicker. The name "anim/Test.json" is a
    // label for messages, which is why the expected log lines start with it.
    Animator& Attach(const char* json) {
        const auto result = ParseAnimatorController(json, "anim/Test.json");
        // EXPECT and not ASSERT, because ASSERT returns without a value and this function must
        // return a reference. After a parse error the test is marked failed and goes on with a
        // null controller.
        EXPECT_TRUE(result) << result.error();
        Animator& animator = kicker_->AddComponent<Animator>();
        animator.SetController(result ? *result : nullptr);
        return animator;
    }

    // The world holds the objects that the pointers below refer to. They are set in SetUp, and
    // CreateObject's results are kept by address.
    World world_;
    SceneObject* kicker_ = nullptr;
    Transform* hips_ = nullptr;
    Transform* leg_ = nullptr;
    Transform* foot_ = nullptr;
    Listener* listener_ = nullptr;
};

// Events at 0, 0.3, 0.55 and the end (1.0) of a one-second clip, reported as 0, 1, 2, 3.
const char* kBeat = R"({
  "clips": [{"name": "Beat", "length": 1.0, "loop": %LOOP%, "events": [
    {"time": 0.0, "function": "Hit", "int": 0}, {"time": 0.3, "function": "Hit", "int": 1},
    {"time": 0.55, "function": "Hit", "int": 2}, {"time": 1.0, "function": "Hit", "int": 3}]}],
  "states": [{"name": "Beat", "clip": "Beat"}]})";

// One row of the event table: how the clip is played, and what each frame must report.
struct EventSteps {
    const char* what;
    bool loop;
    float speed;         // clip seconds per frame = speed / 60
    // The clip lasts one second, so here a normalized time equals seconds: 0.3 starts on the event
    // at 0.3 s.
    float startAt;       // normalized time given to Play
    const char* frames;  // the events of each frame, frames separated by '|'
};

// GoogleTest finds this by argument-dependent lookup and prints the row's name in place of the
// struct's raw bytes.
void PrintTo(const EventSteps& steps, std::ostream* out) {
    *out << steps.what;
}

class AnimatorEvents : public AnimatorTest, public testing::WithParamInterface<EventSteps> {};

// Runs as many frames as the expected text describes and rebuilds the same text from the journal,
// so one string comparison checks which events fired, in which frame and in which order.
TEST_P(AnimatorEvents, FireOncePerPassOfTheirTime) {
    const EventSteps& steps = GetParam();
    std::string json = kBeat;
    // 6 is the length of "%LOOP%". The placeholder is not valid JSON, so it has to be replaced
    // before the text is parsed.
    json.replace(json.find("%LOOP%"), 6, steps.loop ? "true" : "false");
    Animator& animator = Attach(json.c_str());
    animator.SetSpeed(steps.speed);
    animator.Play("Beat", steps.startAt);

    std::string seen;
    const std::string expected = steps.frames;
    // Bars separate frames, so there is one frame more than bars: "0||" runs three frames, the
    // last two expected to be silent.
    const auto frameCount = std::count(expected.begin(), expected.end(), '|') + 1;
    for (int frame = 0; frame < frameCount; ++frame) {
        // Emptied before each frame, so that what is read after it belongs to that frame alone.
        gJournal.clear();
        world_.RunFrame();
        if (frame > 0) {
            seen += "|";
        }
        // A frame without events adds nothing between its bars, so silent frames show up as "||".
        for (size_t i = 0; i < gJournal.size(); ++i) {
            seen += (i > 0 ? " " : "") + gJournal[i];
        }
    }
    EXPECT_EQ(seen, expected);
}

// In LoopWraps, 14 / 60 moves 0.233 s a frame: the fifth goes from 0.933 to 1.167 and reports "3
// 0". The start of a step counts only in the first frame after Play. Otherwise
// StandingStillFiresOnlyTheStart would report 0 in all three frames. The row names become test
// names, so they must be unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Table, AnimatorEvents,
    testing::Values(
        // 0.233 s a frame: one event per frame at most, the end passed between frames 4 and 5.
        EventSteps{"OnceStepByStep", false, 14, 0, "0|1|2||3|||"},
        // Past the end a non-looping clip holds and fires nothing more.
        EventSteps{"OnceSteppedOver", false, 130, 0, "0 1 2 3||"},
        // A wrap passes the end event and the start event of the next cycle, in that order.
        EventSteps{"LoopWraps", true, 14, 0, "0|1|2||3 0|1|2||3 0"},
        // 2.17 s a frame: every pass of every event within the step, in time order.
        EventSteps{"LoopSteppedOver", true, 130, 0, "0 1 2 3 0 1 2 3 0|1 2 3 0 1 2 3 0 1"},
        // Starting on an event's time fires it in the first frame.
        EventSteps{"StartOnAnEvent", false, 12, 0.3f, "1|2||3"},
        EventSteps{"StandingStillFiresOnlyTheStart", false, 0, 0, "0||"}),
    [](const auto& param) { return std::string(param.param.what); });

// A transition A -> B guarded by one condition, and what is set before the frame.
struct ConditionCase {
    const char* what;
    // JSON pasted between the brackets of the transition's "conditions" array. It may hold several
    // objects separated by commas, as AllMustHold does.
    const char* condition;
    // Called once, after the controller is attached and before the single frame in which the
    // transition is decided.
    std::function<void(Animator&)> set;
    bool taken;
};

void PrintTo(const ConditionCase& c, std::ostream* out) {
    *out << c.what;
}

class AnimatorConditions : public AnimatorTest,
                           public testing::WithParamInterface<ConditionCase> {};

// Puts the row's condition into a controller with one parameter of each type. The closing "]}]}"
// ends, in order, the conditions, the transition, the list of transitions and the controller.
TEST_P(AnimatorConditions, DecideTheTransition) {
    std::string json = R"({"parameters": [{"name": "Go", "type": "trigger"},
        {"name": "On", "type": "bool"}, {"name": "N", "type": "int", "default": 0},
        {"name": "F", "type": "float", "default": 0}],
      "states": [{"name": "A"}, {"name": "B"}],
      "transitions": [{"from": "A", "to": "B", "conditions": [)" +
                       std::string(GetParam().condition) + "]}]}";
    Animator& animator = Attach(json.c_str());
    GetParam().set(animator);
    world_.RunFrame();
    // The transition gives no duration, so if it is taken, B is already the current state after
    // this one frame.
    EXPECT_EQ(animator.GetCurrentStateInfo().name, GetParam().taken ? "B" : "A");
}

// "On" has no default and starts false, so BoolFalse is taken without setting anything. The
// comparisons are strict: with "greater": 2, the value 3 passes and 2 does not. AllMustHold sets
// the trigger but leaves "On" false, so one condition out of two is not enough.
INSTANTIATE_TEST_SUITE_P(
    Table, AnimatorConditions,
    testing::Values(
        ConditionCase{"TriggerSet", R"({"parameter": "Go"})",
                      [](Animator& a) { a.SetTrigger("Go"); }, true},
        ConditionCase{"TriggerUnset", R"({"parameter": "Go"})", [](Animator&) {}, false},
        ConditionCase{"TriggerReset", R"({"parameter": "Go"})",
                      [](Animator& a) {
                          // Set and reset before any frame runs, so the transition never sees the
                          // trigger.
                          a.SetTrigger("Go");
                          a.ResetTrigger("Go");
                      },
                      false},
        ConditionCase{"BoolTrue", R"({"parameter": "On", "is": true})",
                      [](Animator& a) { a.SetBool("On", true); }, true},
        ConditionCase{"BoolTrueButFalse", R"({"parameter": "On", "is": true})", [](Animator&) {},
                      false},
        ConditionCase{"BoolFalse", R"({"parameter": "On", "is": false})", [](Animator&) {}, true},
        ConditionCase{"BoolFalseButTrue", R"({"parameter": "On", "is": false})",
                      [](Animator& a) { a.SetBool("On", true); }, false},
        ConditionCase{"IntGreater", R"({"parameter": "N", "greater": 2})",
                      [](Animator& a) { a.SetInteger("N", 3); }, true},
        ConditionCase{"IntNotGreater", R"({"parameter": "N", "greater": 2})",
                      [](Animator& a) { a.SetInteger("N", 2); }, false},
        ConditionCase{"IntLess", R"({"parameter": "N", "less": 2})",
                      [](Animator& a) { a.SetInteger("N", 1); }, true},
        ConditionCase{"IntEquals", R"({"parameter": "N", "equals": 2})",
                      [](Animator& a) { a.SetInteger("N", 2); }, true},
        ConditionCase{"IntNotEqual", R"({"parameter": "N", "equals": 2})",
                      [](Animator& a) { a.SetInteger("N", 3); }, false},
        ConditionCase{"IntNotEquals", R"({"parameter": "N", "notEquals": 2})",
                      [](Animator& a) { a.SetInteger("N", 3); }, true},
        ConditionCase{"FloatGreater", R"({"parameter": "F", "greater": 0.5})",
                      [](Animator& a) { a.SetFloat("F", 0.75f); }, true},
        ConditionCase{"FloatAtThresholdIsNotGreater", R"({"parameter": "F", "greater": 0.5})",
                      [](Animator& a) { a.SetFloat("F", 0.5f); }, false},
        ConditionCase{"FloatLess", R"({"parameter": "F", "less": 0.5})",
                      [](Animator& a) { a.SetFloat("F", 0.25f); }, true},
        ConditionCase{"AllMustHold", R"({"parameter": "Go"}, {"parameter": "On", "is": true})",
                      [](Animator& a) { a.SetTrigger("Go"); }, false}),
    [](const auto& param) { return std::string(param.param.what); });

TEST_F(AnimatorTest, TriggerWaitsUntilATransitionTakesIt) {
    Animator& animator = Attach(R"({"parameters": [{"name": "Go", "type": "trigger"},
        {"name": "On", "type": "bool"}],
      "states": [{"name": "A"}, {"name": "B"}],
      "transitions": [
        {"from": "A", "to": "B", "conditions": [{"parameter": "Go"}, {"parameter": "On", "is": true}]},
        {"from": "B", "to": "A", "conditions": [{"parameter": "Go"}]}]})");
    // A -> B also needs "On", so for three frames the trigger is tested without being taken. It
    // must stay set through them, or setting "On" later would not lead to B.
    animator.SetTrigger("Go");
    world_.RunFrames(3);
    EXPECT_TRUE(animator.GetCurrentStateInfo().IsName("A"));
    animator.SetBool("On", true);
    world_.RunFrame();
    EXPECT_TRUE(animator.GetCurrentStateInfo().IsName("B"));
    // Taking A -> B used the trigger up, so B -> A does not follow.
    world_.RunFrames(3);
    EXPECT_TRUE(animator.GetCurrentStateInfo().IsName("B"));
}

TEST_F(AnimatorTest, UnknownOrMistypedParametersWarnAndChangeNothing) {
    Animator& animator = Attach(R"({"parameters": [{"name": "Go", "type": "trigger"},
        {"name": "On", "type": "bool", "default": true}],
      "states": [{"name": "A"}, {"name": "B"}],
      "transitions": [{"from": "A", "to": "B", "conditions": [{"parameter": "Go"}]}]})");
    LogCapture log;
    // Each of these calls is wrong in its own way: an unknown name, a trigger set as a bool, a
    // bool set as an integer, and an unknown state.
    animator.SetTrigger("Og");
    animator.SetBool("Go", true);
    animator.SetInteger("On", 0);
    animator.Play("C");
    world_.RunFrame();
    EXPECT_TRUE(log.Contains(LogLevel::Warning, R"(anim/Test.json: no parameter "Og")"));
    EXPECT_TRUE(log.Contains(LogLevel::Warning, R"(parameter "Go" is not a bool)"));
    EXPECT_TRUE(log.Contains(LogLevel::Warning, R"(parameter "On" is not a int)"));
    EXPECT_TRUE(log.Contains(LogLevel::Warning, R"(anim/Test.json: no state "C")"));
    // Had SetBool armed the trigger "Go", the frame would have moved to B. "On" keeps its default
    // of true although 0 was offered, and reading an unknown bool gives false.
    EXPECT_TRUE(animator.GetCurrentStateInfo().IsName("A"));
    EXPECT_TRUE(animator.GetBool("On"));
    EXPECT_FALSE(animator.GetBool("Missing"));
}

TEST_F(AnimatorTest, ExitTimeWaitsForTheSourceToPlayThatFar) {
    Animator& animator = Attach(R"({"parameters": [{"name": "On", "type": "bool"}],
      "clips": [{"name": "Once", "length": 1}, {"name": "Loop", "length": 1, "loop": true}],
      "states": [{"name": "Once", "clip": "Once"}, {"name": "Loop", "clip": "Loop"},
                 {"name": "End"}],
      "transitions": [
        {"from": "Once", "to": "Loop", "exitTime": 0.5},
        {"from": "Loop", "to": "End", "exitTime": 0.5, "conditions": [{"parameter": "On", "is": true}]}]})");
    world_.RunFrames(29);  // 0.483 s
    EXPECT_TRUE(animator.GetCurrentStateInfo().IsName("Once"));
    // Two frames and not one, since 30 additions of 1/60 may fall just short of 0.5. After 31
    // frames, 0.517 s, the exit has been passed either way.
    world_.RunFrames(2);
    EXPECT_TRUE(animator.GetCurrentStateInfo().IsName("Loop"));
    // The loop offers its exit when it passes half way, once a cycle: set the flag just after.
    world_.RunFrames(36);
    // Loop was entered in frame 30 or 31, so it has now played 37 or 36 frames, 0.617 or 0.6. The
    // tolerance of 0.02 covers that one frame of difference.
    EXPECT_NEAR(animator.GetCurrentStateInfo().normalizedTime, 0.6f, 0.02f);
    animator.SetBool("On", true);
    world_.RunFrames(50);  // normalized 1.45
    // The flag is on and the time is beyond 0.5, yet the state stays: the exit has to be passed
    // again, at 1.5, while the conditions hold.
    EXPECT_TRUE(animator.GetCurrentStateInfo().IsName("Loop"));
    world_.RunFrames(6);  // 1.55
    EXPECT_TRUE(animator.GetCurrentStateInfo().IsName("End"));
}

// Plays the same clip once and looping. The two runs differ only after the clip's end. Rotation
// keys are given both as three Euler angles in degrees and as a four-number quaternion.
TEST_F(AnimatorTest, ClipsKeyLocalTransformsOfChildPaths) {
    for (bool loop : {false, true}) {
        SCOPED_TRACE(loop ? "looping" : "once");
        Animator& animator = Attach((std::string(R"({"clips": [{"name": "Swing", "length": 1,
            "loop": )") + (loop ? "true" : "false") +
                                     R"(, "curves": [
          {"path": "Hips/Leg/Foot", "property": "position",
           "keys": [{"time": 0, "value": [0, 0, 0]}, {"time": 1, "value": [0, 0, 2]}]},
          {"path": "Hips/Leg", "property": "rotation",
           "keys": [{"time": 0, "value": [0, 0, 0]}, {"time": 1, "value": [0, 350, 0]}]},
          {"path": "Hips", "property": "rotation",
           "keys": [{"time": 0, "value": [0, 0, 0, 1]}, {"time": 1, "value": [0.7071068, 0, 0, 0.7071068]}]},
          {"path": "", "property": "scale",
           "keys": [{"time": 0.5, "value": [1, 1, 1]}, {"time": 1, "value": [3, 3, 3]}]}]}],
          "states": [{"name": "Swing", "clip": "Swing"}]})")
                                        .c_str());
        animator.SetSpeed(15);  // a quarter of the clip per frame
        world_.RunFrame();
        // A quarter of the way from 0 to 2 is 0.5.
        EXPECT_NEAR(foot_->localPosition().z, 0.5f, 1e-4f);
        // 0 -> 350 degrees goes the short way, through -2.5 degrees.
        EXPECT_NEAR(leg_->localEulerAngles().y, 357.5f, 1e-2f);
        // The quaternion key (0.7071068, 0, 0, 0.7071068) is a turn of 90 degrees about x, and a
        // quarter of that is 22.5.
        EXPECT_NEAR(hips_->localEulerAngles().x, 22.5f, 1e-2f);
        // Held at the first key before it.
        EXPECT_NEAR(kicker_->transform().localScale().x, 1.0f, 1e-5f);
        // Now at 0.75 s. The foot is at 2 * 0.75 = 1.5, and the scale, keyed from 0.5 s to 1 s, is
        // half way between 1 and 3.
        world_.RunFrames(2);
        EXPECT_NEAR(foot_->localPosition().z, 1.5f, 1e-4f);
        EXPECT_NEAR(kicker_->transform().localScale().x, 2.0f, 1e-4f);
        world_.RunFrames(2);  // 1.25 s
        // Looping wraps 1.25 to 0.25, which gives 0.5 again. Played once, the clip holds its last
        // key, 2.
        EXPECT_NEAR(foot_->localPosition().z, loop ? 0.5f : 2.0f, 1e-4f);
        // The next pass attaches its own animator to the same object, so this one has to go first,
        // or two would key the same transforms.
        Destroy(animator);
        world_.RunFrame();
    }
}

// Each clip holds a single key per curve, so its pose is constant and the foot's x depends on the
// blend weight alone: 1 + 2 * weight.
TEST_F(AnimatorTest, CrossFadeBlendsTheTwoStatesOverItsDuration) {
    Animator& animator = Attach(R"({"parameters": [{"name": "Go", "type": "trigger"}],
      "clips": [
        {"name": "Low", "curves": [{"path": "Hips/Leg/Foot", "property": "position",
            "keys": [{"time": 0, "value": [1, 0, 0]}]}]},
        {"name": "High", "curves": [{"path": "Hips/Leg/Foot", "property": "position",
            "keys": [{"time": 0, "value": [3, 0, 0]}]},
          {"path": "Hips/Leg", "property": "scale", "keys": [{"time": 0, "value": [2, 2, 2]}]}]}],
      "states": [{"name": "Low", "clip": "Low"}, {"name": "High", "clip": "High"}],
      "transitions": [{"from": "Low", "to": "High", "duration": 0.5,
                       "conditions": [{"parameter": "Go"}]}]})");
    world_.RunFrame();
    EXPECT_FLOAT_EQ(foot_->localPosition().x, 1.0f);
    animator.SetTrigger("Go");
    world_.RunFrame();  // the fade begins at weight 0
    EXPECT_TRUE(animator.IsInTransition());
    // During the fade the target is reported as the next state. It is the current one once the
    // fade is over.
    EXPECT_TRUE(animator.GetNextStateInfo().IsName("High"));
    EXPECT_FLOAT_EQ(foot_->localPosition().x, 1.0f);
    world_.RunFrames(15);  // 0.25 s: half way
    EXPECT_NEAR(foot_->localPosition().x, 2.0f, 1e-3f);
    // Only High keys the leg's scale: it blends from the value it had when the fade began.
    EXPECT_NEAR(leg_->localScale().y, 1.5f, 1e-3f);
    // With the 15 frames before, this makes 30, the whole 0.5 s, so only High's values are left.
    world_.RunFrames(15);
    EXPECT_FALSE(animator.IsInTransition());
    EXPECT_TRUE(animator.GetCurrentStateInfo().IsName("High"));
    EXPECT_FLOAT_EQ(foot_->localPosition().x, 3.0f);
    EXPECT_FLOAT_EQ(leg_->localScale().y, 2.0f);
}

// "*" lets a transition start from any state. Both lead to Spin, but only the second may restart
// it while it is already playing.
TEST_F(AnimatorTest, AnyStateTransitionsRestartTheirTargetOnlyWhenAllowed) {
    Animator& animator = Attach(R"({"parameters": [{"name": "On", "type": "bool"},
        {"name": "Again", "type": "trigger"}],
      "clips": [{"name": "Spin", "length": 1, "loop": true}],
      "states": [{"name": "A"}, {"name": "Spin", "clip": "Spin"}],
      "transitions": [
        {"from": "*", "to": "Spin", "conditions": [{"parameter": "On", "is": true}]},
        {"from": "*", "to": "Spin", "conditions": [{"parameter": "Again"}], "canTransitionToSelf": true}]})");
    animator.SetBool("On", true);
    world_.RunFrame();
    EXPECT_TRUE(animator.GetCurrentStateInfo().IsName("Spin"));
    world_.RunFrames(30);
    // "On" has been true for all 30 frames. If the first transition could enter Spin from Spin,
    // the time would have been set back and would not reach 0.5.
    EXPECT_NEAR(animator.GetCurrentStateInfo().normalizedTime, 0.5f, 1e-3f);
    animator.SetTrigger("Again");
    world_.RunFrame();
    EXPECT_TRUE(animator.GetCurrentStateInfo().IsName("Spin"));
    // The frame that takes the transition leaves the restarted state at time 0, without advancing
    // it.
    EXPECT_NEAR(animator.GetCurrentStateInfo().normalizedTime, 0.0f, 1e-3f);
}

// Driver writes into the same journal as the clip's event, so the order of lines shows where the
// animation pass falls among the callbacks of a frame.
TEST_F(AnimatorTest, AdvancesAfterUpdateAndBeforeLateUpdate) {
    struct Driver : Behaviour {
        Animator* animator = nullptr;
        Transform* foot = nullptr;
        void Update() override {
            gJournal.push_back("Update");
            if (Time::frameCount() == 2) {
                animator->SetTrigger("Go");
            }
        }
        void LateUpdate() override {
            // Cast to int so that the text reads "z=5", as std::to_string of a float would add six
            // decimals.
            gJournal.push_back("LateUpdate z=" +
                               std::to_string(static_cast<int>(foot->localPosition().z)));
        }
    };
    Animator& animator = Attach(R"({"parameters": [{"name": "Go", "type": "trigger"}],
      "clips": [{"name": "Up", "length": 1, "curves": [{"path": "Hips/Leg/Foot", "property": "position",
          "keys": [{"time": 0, "value": [0, 0, 5]}]}], "events": [{"time": 0, "function": "Hit", "int": 7}]}],
      "states": [{"name": "Rest"}, {"name": "Up", "clip": "Up"}],
      "transitions": [{"from": "Rest", "to": "Up", "conditions": [{"parameter": "Go"}]}]})");
    Driver& driver = kicker_->AddComponent<Driver>();
    // Both pointers must be set before the first frame, because LateUpdate reads the foot in every
    // frame.
    driver.animator = &animator;
    driver.foot = foot_;
    world_.RunFrames(3);
    // The trigger set in frame 2's Update moves the foot before that frame's LateUpdate; the new
    // state's first event fires in the animation pass of frame 3.
    EXPECT_EQ(gJournal,
              (std::vector<std::string>{"Update", "LateUpdate z=0", "Update", "LateUpdate z=5",
                                        "Update", "7", "LateUpdate z=5"}));
}

TEST_F(AnimatorTest, EventHandlersMayDriveTheAnimator) {
    Animator& animator = Attach(R"({"parameters": [{"name": "Done", "type": "bool"}],
      "clips": [{"name": "Throw", "length": 1, "events": [
          {"time": 0.2, "function": "Say", "string": "release"},
          {"time": 0.4, "function": "Say", "string": "late"}]},
        {"name": "Wind", "length": 1, "events": [{"time": 0.1, "function": "Say", "string": "wind"}]}],
      "states": [{"name": "Throw", "clip": "Throw"}, {"name": "Wind", "clip": "Wind"},
                 {"name": "Idle"}],
      "transitions": [{"from": "Wind", "to": "Idle", "conditions": [{"parameter": "Done", "is": true}]}]})");
    // Both reactions happen inside the event call, while the animator is in the middle of its own
    // pass.
    listener_->onCall = [&](const std::string& line) {
        if (line == "Say release") {
            animator.Play("Wind");  // the rest of Throw's events in this step are dropped
        } else if (line == "Say wind") {
            animator.SetBool("Done", true);  // seen by the same frame's transitions
        }
    };
    animator.SetSpeed(30);  // half the clip per frame
    // The step covers 0 to 0.5 s and so reaches both events of Throw, at 0.2 and 0.4. "late" stays
    // out of the journal because the first handler has already switched to Wind.
    world_.RunFrame();
    EXPECT_EQ(gJournal, (std::vector<std::string>{"Say release"}));
    EXPECT_TRUE(animator.GetCurrentStateInfo().IsName("Wind"));
    // Wind plays from 0 to 0.5 s and passes its event at 0.1. The handler sets "Done", and Wind ->
    // Idle is taken in this very frame, so events fire before transitions are decided.
    world_.RunFrame();
    EXPECT_EQ(gJournal, (std::vector<std::string>{"Say release", "Say wind"}));
    EXPECT_TRUE(animator.GetCurrentStateInfo().IsName("Idle"));
}

TEST_F(AnimatorTest, EventWithoutReceiverWarnsOnce) {
    Attach(R"({"clips": [{"name": "C", "length": 0.1, "loop": true,
        "events": [{"time": 0.05, "function": "Nobody"}]}],
      "states": [{"name": "C", "clip": "C"}]})");
    LogCapture log;
    // Half a second of a 0.1 s loop passes the event five times, yet the warning must come once.
    world_.RunFrames(30);
    EXPECT_EQ(
        log.Count(LogLevel::Warning, R"(anim/Test.json: event "Nobody": no component on "Kicker")"),
        1u);
}

TEST_F(AnimatorTest, SpeedAndEnabledGovernAdvance) {
    Animator& animator = Attach(R"({"clips": [{"name": "C", "length": 10}],
      "states": [{"name": "C", "clip": "C"}]})");
    world_.RunFrames(6);
    // Six frames are 0.1 s, a hundredth of the ten-second clip.
    EXPECT_NEAR(animator.GetCurrentStateInfo().normalizedTime, 0.01f, 1e-4f);
    animator.SetEnabled(false);
    world_.RunFrames(6);
    EXPECT_NEAR(animator.GetCurrentStateInfo().normalizedTime, 0.01f, 1e-4f);
    animator.SetEnabled(true);
    animator.SetSpeed(2);
    world_.RunFrames(6);
    // The six disabled frames added nothing. At double speed six frames add 0.2 s, or 0.02, to the
    // 0.01 reached before.
    EXPECT_NEAR(animator.GetCurrentStateInfo().normalizedTime, 0.03f, 1e-4f);
    kicker_->SetActive(false);
    world_.RunFrames(6);
    kicker_->SetActive(true);
    // Deactivating the object stops the time too, and reactivating it resumes the state where it
    // was instead of starting it over.
    EXPECT_NEAR(animator.GetCurrentStateInfo().normalizedTime, 0.03f, 1e-4f);
    LogCapture log;
    animator.SetSpeed(-1);
    // A negative speed becomes 0. The earlier speed of 2 is not kept.
    EXPECT_EQ(animator.speed(), 0.0f);
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "speed must not be negative"));
}

TEST_F(AnimatorTest, MissingClipPathFailsNamingFileClipAndPath) {
    // Capturing starts before Attach, so the error is caught whether it is logged on attaching or
    // during a frame.
    LogCapture log;
    Animator& animator = Attach(R"({"clips": [{"name": "Reach", "curves": [
        {"path": "Hips/Arm", "property": "position", "keys": [{"time": 0, "value": [0, 1, 0]}]}]}],
      "states": [{"name": "Reach", "clip": "Reach"}]})");
    world_.RunFrames(2);
    EXPECT_TRUE(
        log.Contains(LogLevel::Error,
                     R"(anim/Test.json: clip "Reach": path "Hips/Arm" not found under "Kicker")"));
    // Parsing succeeds, since the JSON is well formed. The path fails only against Kicker's
    // children, and the animator then gives up the whole controller, not just the curve.
    EXPECT_FALSE(animator.hasController());
}

TEST_F(AnimatorTest, ControllerFileFromATemplateKicksAndCallsBack) {
    const Result<const Template*> kickerTemplate = Resources::LoadTemplate("templates/Kicker");
    ASSERT_TRUE(kickerTemplate) << kickerTemplate.error();
    // The first star takes the pointer out of the Result, the second follows it. The assertion
    // above guards both.
    SceneObject& copy = world_.Instantiate(**kickerTemplate);
    auto* animator = copy.GetComponent<Animator>();
    ASSERT_NE(animator, nullptr);
    ASSERT_TRUE(animator->hasController());
    EXPECT_EQ(animator->controllerName(), "Kicker");
    // Looked up under the copy, because foot_ belongs to the fixture's own Kicker, which this
    // animator does not move.
    Transform* foot = copy.transform().Find("Hips/Leg/Foot");
    world_.RunFrames(10);
    animator->SetTrigger("Kick");
    float highest = 0;
    int kickFrames = 0;
    // The limit of 120 frames, two seconds, ends the loop even if the animator never comes back to
    // Idle.
    for (int frame = 0; frame < 120; ++frame) {
        world_.RunFrame();
        highest = std::max(highest, foot->localPosition().y);
        // Counts the frames spent outside Idle. Idle frames before the kick begins do not end the
        // loop; the first one after it does.
        if (!animator->GetCurrentStateInfo().IsName("Idle")) {
            ++kickFrames;
        } else if (kickFrames > 0) {
            break;
        }
    }
    EXPECT_EQ(gJournal, (std::vector<std::string>{"EventThrowBall", "Step 2"}));
    EXPECT_NEAR(highest, 0.2f, 0.02f);
    EXPECT_NEAR(kickFrames, 33, 2);  // half a second of kick and the fade back
    animator->SetTrigger("Victory");
    world_.RunFrames(20);
    EXPECT_TRUE(animator->GetCurrentStateInfo().IsName("Victory"));
}

TEST_F(AnimatorTest, BadControllerFileLeavesTheAnimatorStill) {
    LogCapture log;
    Animator& animator = kicker_->AddComponent<Animator>();
    // The name is turned into a path, "anim/Missing.json". A failed load returns false and logs an
    // error.
    EXPECT_FALSE(animator.SetController("Missing"));
    // Refused for the name itself: the message speaks of an invalid name and not of a file that
    // cannot be read.
    EXPECT_FALSE(animator.SetController("../Kicker"));
    EXPECT_TRUE(log.Contains(LogLevel::Error, "anim/Missing.json: cannot be read"));
    EXPECT_TRUE(log.Contains(LogLevel::Error, "anim/../Kicker.json: not a valid controller name"));
    // A frame without a controller must run through, leaving no current state and so an empty
    // name.
    world_.RunFrame();
    EXPECT_FALSE(animator.hasController());
    EXPECT_EQ(animator.GetCurrentStateInfo().name, "");
}

}  // namespace
}  // namespace engine
