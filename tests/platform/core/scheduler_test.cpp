// The scheduler of routines and delayed calls, through the world that runs its passes: what it
// keeps, and when it lets go.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/core/reflection.h"
#include "platform/core/statics.h"
#include "platform/core/world.h"

namespace engine {
namespace {

struct Ticker : Behaviour {
    int ticks = 0;
    int calls = 0;
    void Tick() { ++calls; }
    // Counts once before and once after its wait, so ticks is 2 only when the routine has run to
    // its end.
    Routine Twice() {
        ++ticks;
        co_await NextFrame();
        ++ticks;
    }
    // Has no end of its own, so it stops only when something else ends it.
    Routine Forever() {
        while (true) {
            ++ticks;
            co_await NextFrame();
        }
    }
};

class SchedulerTest : public ::testing::Test {
protected:
    // The members are built before this body runs, so the ticker already exists when its type is
    // registered. "Tick" has to be registered as an operation before a test can invoke it by name.
    SchedulerTest() {
        Statics::ResetAll();
        TypeRegistry::Register<Ticker>("SchedulerTicker").Operation("Tick", &Ticker::Tick);
    }
    ~SchedulerTest() override { Statics::ResetAll(); }

    World world;
    Ticker& ticker = world.CreateObject("Ticker").AddComponent<Ticker>();
    Scheduler& scheduler = world.scheduler();
};

TEST_F(SchedulerTest, FinishedRoutinesAndSpentCallsAreLetGo) {
    ticker.StartRoutine(ticker.Twice());
    ticker.Invoke("Tick", 0.0f);
    // Both are still held here: the routine is waiting for a frame, and a delay of zero does not
    // make the call at once.
    EXPECT_EQ(scheduler.routineCount(), 1u);
    EXPECT_EQ(scheduler.invokeCount(), 1u);

    world.RunFrames(3);
    EXPECT_EQ(ticker.ticks, 2);
    EXPECT_EQ(ticker.calls, 1);
    EXPECT_EQ(scheduler.routineCount(), 0u);
    EXPECT_EQ(scheduler.invokeCount(), 0u);
}

TEST_F(SchedulerTest, ForgettingABehaviourEndsItsRoutinesAndCallsOnly) {
    Ticker& other = world.CreateObject("Other").AddComponent<Ticker>();
    ticker.StartRoutine(ticker.Forever());
    ticker.InvokeRepeating("Tick", 0.0f, 0.1f);
    other.StartRoutine(other.Forever());
    other.InvokeRepeating("Tick", 0.0f, 0.1f);

    scheduler.Forget(ticker);
    EXPECT_FALSE(scheduler.IsInvoking(ticker, {}));
    EXPECT_TRUE(scheduler.IsInvoking(other, "Tick"));
    world.RunFrames(10);
    EXPECT_EQ(ticker.ticks, 1) << "it ran only up to its first wait";
    EXPECT_EQ(ticker.calls, 0);
    // One tick when the routine was started and one in each of the ten frames.
    EXPECT_EQ(other.ticks, 11);
    EXPECT_GT(other.calls, 0);
    EXPECT_EQ(scheduler.routineCount(), 1u);
}

TEST_F(SchedulerTest, AnUnknownOperationPlansNothing) {
    scheduler.Invoke(ticker, "NoSuchOperation", 0.0f, -1.0f);
    // The name is looked up when the call is planned, so nothing is kept for later.
    EXPECT_EQ(scheduler.invokeCount(), 0u);
}

}  // namespace
}  // namespace engine
