/*
 * Checks in which frame coroutines and delayed calls by name go on, and what ends them early.
 * Runner notes its steps, mostly with the frame count, so a test starts something, runs some
 * frames and compares the list. Frames advance time by 1/60 s, which turns each wait in seconds
 * into an exact frame number.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/core/log.h"
#include "platform/core/reflection.h"
#include "platform/core/world.h"

namespace engine {
namespace {

struct Runner : Behaviour {
    std::vector<std::string> log;
    bool gate = false;

    // Goes through the kinds of wait in turn. The part up to the first co_await runs inside
    // StartRoutine, hence begin@0 before any frame.
    Routine Steps() {
        log.push_back("begin@" + std::to_string(Time::frameCount()));
        co_await NextFrame();
        log.push_back("next@" + std::to_string(Time::frameCount()));
        co_await WaitForSeconds(0.5f);
        log.push_back("half@" + std::to_string(Time::frameCount()));
        // Inner starts in the same frame, and the outer routine goes on in the very frame in which
        // Inner ends: 31 and 32 in the test.
        co_await Inner();
        log.push_back("after-inner@" + std::to_string(Time::frameCount()));
        // The lambda reads gate through this, so the routine must not outlive its Runner.
        co_await WaitUntil([this] { return gate; });
        log.push_back("gate@" + std::to_string(Time::frameCount()));
    }
    Routine Inner() {
        log.push_back("inner@" + std::to_string(Time::frameCount()));
        co_await NextFrame();
        log.push_back("inner-end@" + std::to_string(Time::frameCount()));
    }
    // Has no end of its own, so each run lasts until something stops it.
    Routine Forever() {
        while (true) {
            log.push_back("tick");
            co_await NextFrame();
        }
    }
    Routine Throws() {
        // Waits first so that the exception rises while a frame is running and not inside
        // StartRoutine.
        co_await NextFrame();
        throw std::runtime_error("boom");
    }
    void Ping() { log.push_back("ping@" + std::to_string(Time::frameCount())); }
    void Count(int n) { log.push_back("count " + std::to_string(n)); }
};

class RoutineTest : public ::testing::Test {
protected:
    void SetUp() override {
        TypeRegistry::Register<Runner>("Runner")
            .Operation("Ping", &Runner::Ping)
            .Operation("Count", &Runner::Count);
    }
    // The order of these members matters: object is made from world and runner from object, and
    // members are initialised as declared.
    World world;
    SceneObject& object = world.CreateObject("R");
    Runner& runner = object.AddComponent<Runner>();
};

TEST_F(RoutineTest, WaitsResumeOnLaterFramesAndNestedRoutinesRunToTheirEnd) {
    runner.StartRoutine(runner.Steps());
    EXPECT_EQ(runner.log, (std::vector<std::string>{"begin@0"}));
    // Goes on to frame 40 with the gate shut, so nothing may be logged after frame 32.
    world.RunFrames(40);
    // WaitForSeconds(0.5) from frame 1 (t = 1/60) is due at t >= 31/60.
    EXPECT_EQ(runner.log, (std::vector<std::string>{"begin@0", "next@1", "half@31", "inner@31",
                                                    "inner-end@32", "after-inner@32"}));
    runner.gate = true;
    world.RunFrame();
    EXPECT_EQ(runner.log.back(), "gate@41");
}

TEST_F(RoutineTest, StoppedByHandleByDeactivationAndByDestruction) {
    auto handle = runner.StartRoutine(runner.Forever());
    world.RunFrames(2);
    runner.StopRoutine(handle);
    world.RunFrames(2);
    // One tick from StartRoutine plus one for each of the first two frames; the frames after the
    // stop add none.
    EXPECT_EQ(runner.log.size(), 3u);

    runner.log.clear();
    runner.StartRoutine(runner.Forever());
    // Deactivating the object ends its routines for good; activating it again doesn't resume them.
    object.SetActive(false);
    object.SetActive(true);
    world.RunFrames(2);
    EXPECT_EQ(runner.log.size(), 1u);  // only the synchronous first step

    // Disabling the behaviour does not stop its routines.
    runner.log.clear();
    runner.StartRoutine(runner.Forever());
    runner.SetEnabled(false);
    world.RunFrames(2);
    // The immediate tick and two more from frames run while the behaviour was disabled.
    EXPECT_EQ(runner.log.size(), 3u);

    Destroy(object);
    world.RunFrames(2);  // the routine's frame is freed with its owner (asan checks the rest)
}

TEST_F(RoutineTest, ExceptionEndsRoutineWithAnError) {
    LogCapture log;
    runner.StartRoutine(runner.Throws());
    world.RunFrames(2);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "boom"));
}

TEST_F(RoutineTest, InactiveObjectCannotStartRoutines) {
    object.SetActive(false);
    LogCapture log;
    // The handle reads as false, and not even the part before the first wait has run, as the empty
    // log shows.
    EXPECT_FALSE(runner.StartRoutine(runner.Forever()));
    EXPECT_TRUE(log.Contains(LogLevel::Error, "not active"));
    EXPECT_TRUE(runner.log.empty());
}

TEST_F(RoutineTest, InvokeCallsRegisteredOperationAfterDelayAndCanBeCancelled) {
    runner.Invoke("Ping", 0.1f);  // from outside a frame at t = 0: due at t >= 0.1, frame 6
    EXPECT_TRUE(runner.IsInvoking("Ping"));
    world.RunFrames(10);
    EXPECT_EQ(runner.log, (std::vector<std::string>{"ping@6"}));
    EXPECT_FALSE(runner.IsInvoking());

    runner.log.clear();
    // Called after frame 10. The interval of 0.05 s is 3 frames, so the calls fall in frames 11,
    // 14 and 17, and the seven frames run here just include the last.
    runner.InvokeRepeating("Ping", 0, 0.05f);
    world.RunFrames(7);
    runner.CancelInvoke("Ping");
    world.RunFrames(10);
    EXPECT_EQ(runner.log.size(), 3u);  // at t = 11/60, 14/60, 17/60

    LogCapture log;
    // An unregistered name is reported at once by Invoke, and nothing is queued.
    runner.Invoke("NoSuchOperation", 0);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "NoSuchOperation"));
    EXPECT_FALSE(runner.IsInvoking());
}

TEST_F(RoutineTest, InvokeEndsWithItsOwner) {
    // Due after 60 frames; the 70 below run past that, while the owner is already gone after the
    // first.
    runner.Invoke("Ping", 1);
    Destroy(runner);
    world.RunFrames(70);
    SUCCEED();  // calling into a freed behaviour would trip asan
}

}  // namespace
}  // namespace engine
