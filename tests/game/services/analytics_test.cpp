/*
 * Drives the static analytics and attribution calls against recording service doubles and compares
 * the lines those doubles wrote down. An event goes to the design service in the call itself,
 * while the backend gets it directly only once AnalyticsReadiness is set; until then it waits in a
 * bounded queue that a later world frame empties. Attribution has its own gate, Init, and hands
 * the advertising id to the backend as the user. The order of SetOk, LogEvent and RunFrame is
 * therefore what most cases turn on.
 */
#include "game/services/analytics.h"

#include <string>
#include <vector>

#include "platform/core/log.h"

#include "game/services/attribution.h"

#include "tests/game/services/services_fixture.h"

namespace Corvane {
namespace {

using Lines = std::vector<std::string>;

class AnalyticsTest : public ServicesTest {
protected:
    void SetUp() override {
        ServicesTest::SetUp();
        world.CreateObject("Analytics").AddComponent<Analytics>();
    }
    // The backend double also records other calls, such as "user ...", so only lines that begin
    // with "event " are kept, in arrival order.
    Lines BackendEvents() {
        Lines events;
        for (const auto& line : backend->calls.lines()) {
            if (line.rfind("event ", 0) == 0)
                events.push_back(line);
        }
        return events;
    }
};

TEST_F(AnalyticsTest, EventsWaitForTheBackendAndNewOnesOvertakeTheQueue) {
    Analytics::LogEvent("early");
    world.RunFrame();
    EXPECT_TRUE(BackendEvents().empty());
    EXPECT_EQ(Analytics::PendingEvents().size(), 1u);

    AnalyticsReadiness::SetOk();
    // Readiness alone does not flush the queue: "late" goes out inside this call, and "early"
    // follows only in the next frame.
    Analytics::LogEvent("late", "k", "v");
    EXPECT_EQ(BackendEvents(), (Lines{"event late k=v"}));
    world.RunFrame();
    EXPECT_EQ(BackendEvents(), (Lines{"event late k=v", "event early"}));
    EXPECT_TRUE(Analytics::PendingEvents().empty());
    // The second service hears of every game event at once, without parameters.
    EXPECT_EQ(design->calls.lines(), (Lines{"design early", "design late"}));
}

TEST_F(AnalyticsTest, TwoParametersKeepTheirOrder) {
    AnalyticsReadiness::SetOk();
    Analytics::LogEvent("Test_0.1_1", "b", "2", "a", "1");
    EXPECT_EQ(BackendEvents(), (Lines{"event Test_0.1_1 b=2 a=1"}));
}

TEST_F(AnalyticsTest, AdvertisingEventsFanOutAsTheirTableSays) {
    AnalyticsReadiness::SetOk();
    Attribution::Init();
    // Drops whatever Init recorded, so the last check sees only what the five advertising calls
    // tracked.
    attribution->calls.Clear();

    Analytics::LogBannerShownedEvent();
    Analytics::LogInterstitialFailedEvent("menu");
    Analytics::LogInterstitialShownEvent("menu");
    Analytics::LogRewardVideoWatchedEvent("shop");
    Analytics::LogRewardedVideoFailedEvent("shop");

    EXPECT_EQ(design->calls.lines(),
              (Lines{"ad show banner desktop []", "ad failed_show interstitial desktop [menu]",
                     "ad show interstitial desktop [menu]",
                     "ad reward_received rewarded_video desktop [shop]",
                     "ad failed_show rewarded_video desktop [shop]"}));
    // The placement is not passed on everywhere: the failed interstitial reaches the design
    // service with "menu" but the backend without a place.
    EXPECT_EQ(BackendEvents(),
              (Lines{"event ad_bn_shown", "event ad_fs_failed", "event ad_fs_shown place=menu",
                     "event ad_rw_watched place=shop", "event ad_rw_failed place=shop"}));
    EXPECT_EQ(attribution->calls.lines(), (Lines{"track w8gy4f", "track w8gy4f"}));
}

TEST_F(AnalyticsTest, BackendErrorsAreLoggedAndTheRestGoesOn) {
    backend->FailEventsNamed("bad");
    Analytics::LogEvent("bad");
    Analytics::LogEvent("good");
    AnalyticsReadiness::SetOk();
    // Both events are already queued, so the error appears in the frame that flushes them, and the
    // refusal of "bad" must not keep "good" back.
    engine::LogCapture log;
    world.RunFrame();
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "analytics exception: refused bad"));
    EXPECT_EQ(BackendEvents(), (Lines{"event good"}));
}

TEST_F(AnalyticsTest, QueueOfABackendThatNeverAnswersStaysBounded) {
    engine::LogCapture log;
    for (std::size_t i = 0; i < Analytics::kPendingLimit + 5; ++i)
        Analytics::LogEvent("e" + std::to_string(i));
    EXPECT_EQ(Analytics::PendingEvents().size(), Analytics::kPendingLimit);
    // Five events over the limit push out the five oldest, e0 to e4, which leaves e5 in front.
    EXPECT_EQ(Analytics::PendingEvents().front().Name, "e5");
    // Five events were dropped but one warning is logged, so a long wait does not flood the log.
    EXPECT_EQ(log.Count(engine::LogLevel::Warning), 1u);
}

TEST_F(AnalyticsTest, AttributionStartsWithItsSettingsAndPassesTheAdvertisingId) {
    // An event tracked before Init is dropped, not kept for later.
    Attribution::TrackEvent("m2xb8q");
    EXPECT_TRUE(attribution->calls.lines().empty());

    Attribution::Init();
    ASSERT_TRUE(attribution->started);
    EXPECT_EQ(attribution->started->appToken, "k7tqw2mzd8fb");
    EXPECT_TRUE(attribution->started->allowSuppressLogLevel);
    EXPECT_TRUE(attribution->started->launchDeferredDeepLink);
    EXPECT_FALSE(attribution->started->sendInBackground);
    EXPECT_EQ(attribution->started->environment, engine::sdk::AttributionEnvironment::Production);
    // The user id reaches the backend although SetOk was not called here; it does not wait as
    // events do.
    EXPECT_EQ(backend->calls.lines(), (Lines{"user null-advertising-id"}));

    Attribution::TrackEvent("t5zn1c", "n", "p");
    EXPECT_EQ(attribution->calls.lines().back(), "track t5zn1c n=p");
}

TEST_F(AnalyticsTest, EmptyAdvertisingIdLeavesTheUserUnset) {
    attribution->advertisingId = "";
    Attribution::Init();
    EXPECT_TRUE(backend->calls.lines().empty());
}

}  // namespace
}  // namespace Corvane
