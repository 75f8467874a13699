/*
 * Checks the engine's static services (time, random numbers, resettable statics, the log and
 * application settings) and the hooks that a World calls on its systems. Most of these services
 * are reached through static calls, so the tests change shared state and seed or reset it where
 * they depend on its value. For the hooks, a recorder system writes down each call by name, while
 * a component enters and leaves the recorder's list through World::Current().
 */
#include <set>

#include <gtest/gtest.h>

#include "platform/core/application.h"
#include "platform/core/log.h"
#include "platform/core/random.h"
#include "platform/core/statics.h"
#include "platform/core/system.h"
#include "platform/core/world.h"

namespace engine {
namespace {

TEST(Time, HeadlessClockAndFixedSteps) {
    struct Stepper : Behaviour {
        int fixed = 0;
        float fixedDelta = 0;
        void FixedUpdate() override {
            ++fixed;
            // Read inside FixedUpdate, where deltaTime must give the fixed step of 0.02 s and not
            // the frame's 1/60 s.
            fixedDelta = Time::deltaTime();
        }
    };
    World world;
    auto& stepper = world.CreateObject("S").AddComponent<Stepper>();
    world.RunFrame();  // the first frame starts the behaviour; fixed steps skip it until then
    const int before = stepper.fixed;
    world.RunFrames(60);
    EXPECT_EQ(Time::frameCount(), 61);
    EXPECT_FLOAT_EQ(Time::deltaTime(), 1.0f / 60);
    EXPECT_FLOAT_EQ(Time::smoothDeltaTime(), 1.0f / 60);
    EXPECT_NEAR(Time::time(), 61.0 / 60, 1e-6);
    EXPECT_NEAR(Time::realtimeSinceStartup(), 61.0 / 60, 1e-6);
    EXPECT_EQ(stepper.fixed - before, 50);  // one second holds exactly 50 steps of 0.02 s
    EXPECT_FLOAT_EQ(stepper.fixedDelta, 0.02f);

    // With a scale of 0 the game time stays at 61/60 s and no fixed step runs, while real time
    // gains the ten frames and reaches 71/60 s.
    Time::SetTimeScale(0);
    const int frozen = stepper.fixed;
    world.RunFrames(10);
    EXPECT_EQ(stepper.fixed, frozen);
    EXPECT_NEAR(Time::time(), 61.0 / 60, 1e-6);
    EXPECT_NEAR(Time::realtimeSinceStartup(), 71.0 / 60, 1e-6);
}

TEST(Random, SeededSequenceRepeatsAndStaysInRange) {
    Random::Seed(42);
    std::vector<int> first;
    std::set<int> seen;
    for (int i = 0; i < 200; ++i) {
        first.push_back(Random::Range(0, 9));
        seen.insert(first.back());
        ASSERT_GE(first.back(), 0);
        ASSERT_LT(first.back(), 9);
    }
    // The upper bound is exclusive, so 0 to 8 make nine values. The fixed seed makes this outcome
    // the same on every run.
    EXPECT_EQ(seen.size(), 9u);
    Random::Seed(42);
    for (int value : first) {
        ASSERT_EQ(Random::Range(0, 9), value);
    }
    // An empty range gives back its lower bound, and a range of one value, -3 up to but not
    // including -2, can only give -3.
    EXPECT_EQ(Random::Range(5, 5), 5);
    EXPECT_EQ(Random::Range(-3, -2), -3);
    const float f = Random::Range(1.0f, 2.0f);
    EXPECT_GE(f, 1.0f);
    EXPECT_LE(f, 2.0f);
}

TEST(Statics, ResetAllRunsEveryRegisteredReset) {
    // Static, so that the lambda can use it without a capture and the registered reset never
    // refers to a variable that is gone.
    static int counter = 0;
    static StaticReset reset([] { counter = 0; });
    counter = 5;
    Random::Seed(1);
    const int afterSeed1 = Random::Range(0, 1000000);
    Statics::ResetAll();
    EXPECT_EQ(counter, 0);
    Random::Seed(Random::kDefaultSeed);
    const int defaultFirst = Random::Range(0, 1000000);
    Statics::ResetAll();
    EXPECT_EQ(Random::Range(0, 1000000), defaultFirst);  // the reset reseeds
    (void)afterSeed1;
}

TEST(Log, CaptureCollectsByLevelAndNests) {
    LogCapture outer;
    Log::Info("one");
    {
        LogCapture inner;
        Log::Warning("two");
        EXPECT_EQ(inner.Count(LogLevel::Warning), 1u);
    }
    Log::Error("three");
    // "one" and "three" only: the inner capture took "two" for itself, and the outer one collects
    // again once the inner has ended.
    EXPECT_EQ(outer.lines().size(), 2u);
    EXPECT_TRUE(outer.Contains(LogLevel::Error, "thr"));
    EXPECT_FALSE(outer.Contains(LogLevel::Warning, "two"));
}

TEST(Application, VersionAndFrameRate) {
    EXPECT_EQ(Application::version(), NOUGHTS_VERSION);
    Application::SetTargetFrameRate(60);
    EXPECT_EQ(Application::targetFrameRate(), 60);
    Statics::ResetAll();
    EXPECT_EQ(Application::targetFrameRate(), -1);
}

// A system records its hooks; a component registers with it while enabled.
struct SystemHookRecorder : System {
    std::vector<std::string> calls;
    std::vector<Component*> members;
    void PollInput() override { calls.push_back("PollInput"); }
    void FixedStep(float) override { calls.push_back("FixedStep"); }
    void AfterFixedSteps() override { calls.push_back("AfterFixedSteps"); }
    void AfterUpdate() override { calls.push_back("AfterUpdate"); }
    void Tweens(float) override { calls.push_back("Tweens"); }
    void EndOfFrame() override { calls.push_back("EndOfFrame"); }
    void Render() override { calls.push_back("Render"); }
    void OnObjectDestroyed(SceneObject& o) override { calls.push_back("Destroyed " + o.name()); }
    void OnComponentAdded(Component&) override { calls.push_back("Added"); }
    void OnComponentRemoved(Component&) override { calls.push_back("Removed"); }
};

// Keeps itself in the recorder's list exactly while it is enabled. The recorder must have been
// added to the current world before a Member is enabled, since the result of GetSystem is used
// unchecked.
struct Member : Component {
    void OnEnable() override {
        World::Current().GetSystem<SystemHookRecorder>()->members.push_back(this);
    }
    void OnDisable() override {
        std::erase(World::Current().GetSystem<SystemHookRecorder>()->members, this);
    }
};

TEST(System, HooksRunInFrameOrderAndComponentsRegisterWhileEnabled) {
    World world;
    auto& recorder = world.AddSystem<SystemHookRecorder>();
    EXPECT_EQ(world.GetSystem<SystemHookRecorder>(), &recorder);
    // The first frame brings 1/60 s, about 0.0167, which is short of a 0.02 s step; the second
    // brings the total to about 0.0333. AfterFixedSteps is called in both frames, even when no
    // step ran.
    world.RunFrames(2);  // 2/60 s: one fixed step, in the second frame
    EXPECT_EQ(recorder.calls,
              (std::vector<std::string>{"PollInput", "AfterFixedSteps", "AfterUpdate", "Tweens",
                                        "EndOfFrame", "Render", "PollInput", "FixedStep",
                                        "AfterFixedSteps", "AfterUpdate", "Tweens", "EndOfFrame",
                                        "Render"}));
    recorder.calls.clear();
    auto& object = world.CreateObject("M");
    auto& member = object.AddComponent<Member>();
    EXPECT_EQ(recorder.members, (std::vector<Component*>{&member}));
    object.SetActive(false);
    EXPECT_TRUE(recorder.members.empty());
    // Enabled again so that the destruction below has a registered member to take out of the list.
    object.SetActive(true);
    Destroy(object);
    // Destruction takes effect during the frame, not in the call to Destroy.
    world.RunFrame();
    EXPECT_TRUE(recorder.members.empty());
    EXPECT_EQ(std::count(recorder.calls.begin(), recorder.calls.end(), "Destroyed M"), 1);
    // Switching the object off and on does not count as adding or removing the component; each is
    // reported once in its life.
    EXPECT_EQ(std::count(recorder.calls.begin(), recorder.calls.end(), "Added"), 1);
    EXPECT_EQ(std::count(recorder.calls.begin(), recorder.calls.end(), "Removed"), 1);
}

}  // namespace
}  // namespace engine
