/*
 * Drives the advertising manager against null services that record what they are asked, and checks
 * what the network, the analytics, the player and the caller each get to see. A test typically
 * calls Start to bring advertising up, moves the clock on with RunUntil, makes a request and then
 * plays the network's part by firing events through `ads`. Nothing answers by itself: a shown ad
 * stays under way until the test fires its outcome. Results are read back from the call logs, the
 * toasts, the recorded shield changes and the callbacks.
 */
#include "game/services/ads.h"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include <gmock/gmock.h>

#include "platform/bridge/null/null_device.h"
#include "platform/core/application.h"
#include "platform/sdk/null/null_sdk.h"

#include "game/data/profile.h"
#include "game/frame/event_names.h"
#include "game/frame/event_stream.h"
#include "game/frame/required.h"
#include "game/services/config.h"

#include "tests/game/services/services_fixture.h"
#include "tests/support/frame/frame_fixture.h"

namespace Corvane {

// Gives the tests the manager's start, its banner calls and its banner flag. Get dereferences the
// instance unchecked, so the fixture must have put a manager in place first.
struct AdsTestAccess {
    static Ads& Get() { return *Ads::Instance(); }
    static void Init() { Get().Init(); }
    static void ShowBanner() { Get().ShowBanner(); }
    static void LoadBanner() { Get().LoadBanner(); }
    static bool BannerReady() { return Get()._isBannerReady; }
};

namespace {

using engine::sdk::AdEvent;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::Not;
using Lines = std::vector<std::string>;

// Taken from the manager's own constants, so that rewording a message needs no change in the
// expected toasts.
const std::string kNoVideo(Ads::kNoVideoMessage);
const std::string kNoInternet(Ads::kNoInternetMessage);
const std::string kFailed(Ads::kVideoFailedMessage);

// The boot scene's manager with its loading shield, the recording null services, and a clock that
// the test moves on in whole frames of 1/60 s.
class AdsTest : public testing_frame::FrameTest, protected NullServices {
protected:
    // The services and the device are installed before Boot, so the manager finds them from its
    // first moment. The shield subscription follows Boot, so `shield` holds only changes made
    // after it.
    void SetUp() override {
        FrameTest::SetUp();
        InstallServices();
        engine::bridge::Install(device);
        AnalyticsReadiness::SetOk();
        Boot();
        EventStream::Subscribe([this](const FrameEvent& event) {
            const bool shown = event.name == events::kShieldShown;
            if ((shown || event.name == events::kShieldHidden) &&
                event.Text("shield") == "LoadingShield")
                shield.push_back(shown ? "up" : "down");
        });
    }

    // Runs frames until the world's clock reads at least `seconds` since start-up.
    void RunUntil(float seconds) {
        // The target is absolute, which is why callers add `startedAt` or another reading. The
        // clock may end up to a frame past it, and no frame runs if it has been reached already.
        while (engine::Time::realtimeSinceStartup() < seconds)
            world.RunFrame();
    }
    // Starts advertising and answers the first interstitial load (3 s later) with `ready`.
    void Start(bool ready = true) {
        AdsTestAccess::Init();
        startedAt = engine::Time::realtimeSinceStartup();
        // The extra 0.1 s is six frames of margin, so that the delayed load has surely been
        // requested before it is counted.
        RunUntil(startedAt + Ads::InterstitialLoadDelayTime + 0.1f);
        // A failure here leaves only Start; the calling test still goes on.
        ASSERT_EQ(Count("load interstitial"), 1);
        ads->interstitialReady = ready;
        if (ready) {
            ads->Fire(AdEvent::InterstitialReady);
        } else {
            // Each failure but the last is answered with a new load at once, with no frame in
            // between. The test that starts this way counts three loads: the first one and two
            // retries.
            for (int i = 0; i < Ads::MAXInterstitialAttempts; ++i)
                ads->Fire(AdEvent::InterstitialLoadFailed);
        }
    }
    long Count(const std::string& call) const {
        // Only whole lines count, so arguments are part of the match. The local copy keeps begin
        // and end on the same container.
        const Lines lines = ads->calls.lines();
        return std::count(lines.begin(), lines.end(), call);
    }
    Lines Events() const {
        Lines events;
        for (const auto& line : backend->calls.lines()) {
            // Keeps the name and parameters behind the six characters of "event ", so "event
            // ad_fs_failed" becomes "ad_fs_failed"; other entries, such as the user id, are
            // dropped.
            if (line.starts_with("event "))
                events.push_back(line.substr(6));
        }
        return events;
    }
    // The toasts the player saw.
    Lines Messages() const {
        Lines messages;
        for (const auto& toast : device->toasts())
            messages.push_back(toast.text);
        return messages;
    }
    // Looks at the last change only: a shield that was never raised counts as down.
    bool ShieldLeftUp() const { return !shield.empty() && shield.back() == "up"; }

    std::shared_ptr<engine::bridge::NullDevice> device =
        std::make_shared<engine::bridge::NullDevice>();
    std::vector<std::string> shield;
    // The clock reading at which Start began advertising; the caps are timed from here.
    float startedAt = 0;
};

TEST_F(AdsTest, InitRegistersEveryHandlerStartsTheNetworkAndLoadsThreeSecondsLater) {
    AdsTestAccess::Init();
    EXPECT_EQ(AdsTestAccess::Get().state(), Ads::State::Initialized);
    EXPECT_FALSE(AdsTestAccess::Get().enabled());
    const std::vector<AdEvent> order = {
        AdEvent::RewardedVideoShowFailed,   AdEvent::RewardedVideoOpened,
        AdEvent::RewardedVideoClosed,       AdEvent::RewardedVideoStarted,
        AdEvent::RewardedVideoEnded,        AdEvent::RewardedVideoRewarded,
        AdEvent::RewardedVideoClicked,      AdEvent::RewardedVideoAvailabilityChanged,
        AdEvent::InterstitialReady,         AdEvent::InterstitialLoadFailed,
        AdEvent::InterstitialOpened,        AdEvent::InterstitialClosed,
        AdEvent::InterstitialShowSucceeded, AdEvent::InterstitialShowFailed,
        AdEvent::InterstitialClicked,       AdEvent::BannerLoaded,
        AdEvent::BannerLoadFailed,          AdEvent::BannerClicked};
    // Compares the sequence too, so registering the same handlers in another order fails.
    EXPECT_EQ(ads->registered(), order);
    Lines calls = ads->calls.lines();
    // The "on " lines are taken out so that the start sequence can be compared exactly: the
    // advertiser id is fetched and set as the user before the network starts.
    calls.erase(std::remove_if(calls.begin(), calls.end(),
                               [](const std::string& line) { return line.starts_with("on "); }),
                calls.end());
    EXPECT_EQ(calls, (Lines{"advertiser id", "user null-advertiser-id", "start 7c2be05a3"}));
    EXPECT_THAT(backend->calls.lines(), Contains("user null-advertiser-id"));

    AdsTestAccess::Init();  // a second start changes nothing
    EXPECT_EQ(Count("start 7c2be05a3"), 1);
    // No frame has run since the first Init, so this is also the moment it started. The load must
    // be missing at 2.9 s and there at 3.05 s, and a count of one shows that the second Init did
    // not schedule another.
    const float at = engine::Time::realtimeSinceStartup();
    RunUntil(at + 2.9f);
    EXPECT_EQ(Count("load interstitial"), 0);
    RunUntil(at + 3.05f);
    EXPECT_EQ(Count("load interstitial"), 1);
}

// Init of the manager is not called here: loading the configuration alone has to start the
// network, and one frame is enough for it.
TEST_F(AdsTest, TheRemoteConfigurationStartsAdvertisingWhenItHasLoaded) {
    Config::Init();
    world.RunFrame();
    EXPECT_TRUE(Config::Initialized());
    EXPECT_EQ(Count("start 7c2be05a3"), 1);
}

// One interstitial request at a time after the start, with an ad ready.
struct CapCase {
    // Becomes part of the test's name, so it may hold only letters, digits and underscores.
    const char* name;
    float requestAfter;                 // seconds after the start
    std::optional<float> watchedAfter;  // a rewarded video watched to its reward then
    bool vip;
    // The expected result of ShowInterstitial, and whether the network is asked to show anything.
    bool shown;
};

class InterstitialCaps : public AdsTest, public ::testing::WithParamInterface<CapCase> {};

TEST_P(InterstitialCaps, HoldUnlessEveryCapHasPassed) {
    const CapCase& c = GetParam();
    // Start still expects its interstitial load for a VIP, so the status holds back the show and
    // not the load.
    Profile::SetVip(c.vip);
    Start();
    // Reward and close arrive in the same frame, so the video counts as watched at `watchedAfter`.
    if (c.watchedAfter) {
        RunUntil(startedAt + *c.watchedAfter);
        ads->rewardedVideoAvailable = true;
        Ads::ShowRewardedVideo("shop", [](RewardedVideoState) {});
        ads->Fire(AdEvent::RewardedVideoRewarded);
        ads->Fire(AdEvent::RewardedVideoClosed);
    }
    RunUntil(startedAt + c.requestAfter);
    int finished = 0;
    const bool shown = Ads::ShowInterstitial("menu", [&] { ++finished; });
    EXPECT_EQ(shown, c.shown);
    // The caller's place does not reach the network in this call; it appears in the analytics
    // event instead.
    EXPECT_EQ(Count("show interstitial FS45"), c.shown ? 1 : 0);
    if (c.shown) {
        // The caller hears back when the ad has started, not before.
        EXPECT_EQ(finished, 0);
        ads->Fire(AdEvent::InterstitialShowSucceeded);
        EXPECT_THAT(Events(), Contains("ad_fs_shown place=menu"));
    }
    // A refused request calls back before ShowInterstitial returns, a shown one after the network
    // confirms it. Both must end at exactly one call.
    EXPECT_EQ(finished, 1);
}

// The cases lie on both sides of each cap. Without a video, 30 s after the start is too early and
// 50 s is late enough. With a video watched at 20 s, a request at 50 s comes only 30 s after it
// and is held, while one at 66 s comes 46 s after it and is shown.
INSTANTIATE_TEST_SUITE_P(
    Ads, InterstitialCaps,
    ::testing::Values(CapCase{"At30sTheFirstCapHolds", 30.0f, std::nullopt, false, false},
                      CapCase{"At50sAnAdIsShown", 50.0f, std::nullopt, false, true},
                      CapCase{"AWatchedVideoHoldsInterstitials", 50.0f, 20.0f, false, false},
                      CapCase{"UntilItsOwnCapHasPassed", 66.0f, 20.0f, false, true},
                      CapCase{"AVipSeesNone", 50.0f, std::nullopt, true, false}),
    [](const auto& param) { return std::string(param.param.name); });

TEST_F(AdsTest, AfterAShownInterstitialTheNextWaitsForTheCapFromThatShow) {
    Start();
    RunUntil(startedAt + 50.0f);
    ASSERT_TRUE(Ads::ShowInterstitial("menu", nullptr));
    const float shownAt = engine::Time::realtimeSinceStartup();
    ads->Fire(AdEvent::InterstitialShowSucceeded);
    ads->Fire(AdEvent::InterstitialClosed);
    EXPECT_EQ(Count("load interstitial"), 2);  // preloaded again on close
    // Makes the next ad ready, so that the refusal at 40 s can only come from the cap.
    ads->Fire(AdEvent::InterstitialReady);
    RunUntil(shownAt + 40.0f);
    EXPECT_FALSE(Ads::ShowInterstitial("menu", nullptr));
    // Together with the refusal at 40 s this places the end of the cap between 40 and 45.1 s after
    // the show.
    RunUntil(shownAt + 45.1f);
    EXPECT_TRUE(Ads::ShowInterstitial("menu", nullptr));
}

TEST_F(AdsTest, ThreeFailedLoadsStopUntilTheNextRequestWhichFailsAndStartsAnewCycle) {
    Start(false);
    EXPECT_EQ(Count("load interstitial"), 3);
    // Waits past the start cap, so that the request below fails for want of an ad and not because
    // it is early. The unchanged count shows that no load is retried on a timer.
    RunUntil(startedAt + 50.0f);
    EXPECT_EQ(Count("load interstitial"), 3);
    int finished = 0;
    EXPECT_FALSE(Ads::ShowInterstitial("menu", [&] { ++finished; }));
    EXPECT_EQ(finished, 1);
    // An exact match: the three failed loads left no event of their own, only the failed request
    // did.
    EXPECT_EQ(Events(), (Lines{"ad_fs_failed"}));
    EXPECT_THAT(design->calls.lines(), Contains("ad failed_show interstitial desktop [menu]"));
    // The fourth load comes from the failed request itself, which opens the new cycle.
    EXPECT_EQ(Count("load interstitial"), 4);
    // The new cycle is under way: no further request until it answers.
    EXPECT_FALSE(Ads::ShowInterstitial("menu", [&] { ++finished; }));
    EXPECT_EQ(finished, 2);
    EXPECT_EQ(Count("load interstitial"), 4);
}

// The parameter tells whether the network throws from the show call or accepts it and reports the
// failure later by event.
class FailedInterstitialShows : public AdsTest, public ::testing::WithParamInterface<bool> {};

TEST_P(FailedInterstitialShows, ReportRetryAndCallTheCallerOnce) {
    const bool throws = GetParam();
    Start();
    RunUntil(startedAt + 50.0f);
    ads->showsThrow = throws;
    int finished = 0;
    // The result is true even when the show throws, so it does not tell the caller that an ad was
    // seen.
    EXPECT_TRUE(Ads::ShowInterstitial("menu", [&] { ++finished; }));
    // After a throw the caller hears back at once; otherwise nothing has been reported yet and the
    // callback is still waiting.
    EXPECT_EQ(finished, throws ? 1 : 0);
    // A network that also reports the failure (after a throw, or twice) calls nobody again.
    ads->Fire(AdEvent::InterstitialShowFailed);
    ads->Fire(AdEvent::InterstitialShowFailed);
    EXPECT_EQ(finished, 1);
    EXPECT_THAT(Events(), Contains("ad_fs_failed"));
    // One load from Start and one for each of the two reported failures make three in both
    // variants, so the throw itself adds none.
    EXPECT_EQ(Count("load interstitial"), 3);  // each reported failure is retried
}

INSTANTIATE_TEST_SUITE_P(Ads, FailedInterstitialShows, ::testing::Bool(), [](const auto& param) {
    return std::string(param.param ? "Thrown" : "Reported");
});

// A rewarded-video request, the network's answer to it, and what the caller and the player see.
struct RewardedCase {
    const char* name;
    // When false, the request ends before the network is asked to show anything.
    bool available;
    // Decides which toast explains a missing video: no internet or no video.
    bool network;
    // Fired in this order after the request; empty where the request is answered at once.
    std::vector<AdEvent> answer;
    RewardedVideoState state;
    // The complete list in order, so an extra event fails the case as much as a missing one.
    Lines events;
    Lines messages;
};

class RewardedVideos : public AdsTest, public ::testing::WithParamInterface<RewardedCase> {};

TEST_P(RewardedVideos, CallTheCallerOnceAndNeverLeaveTheShieldUp) {
    const RewardedCase& c = GetParam();
    engine::Application::SetInternetReachable(c.network);
    Start();
    ads->rewardedVideoAvailable = c.available;
    std::vector<RewardedVideoState> answers;
    Ads::ShowRewardedVideo("shop", [&](RewardedVideoState state) { answers.push_back(state); });
    for (const AdEvent event : c.answer)
        ads->Fire(event);
    // Events and toasts are compared before the late events are fired, so that whatever those log
    // stays out of the lists.
    EXPECT_EQ(Events(), c.events);
    EXPECT_EQ(Messages(), c.messages);
    EXPECT_FALSE(ShieldLeftUp());
    // Late events of the same video reach no caller.
    ads->Fire(AdEvent::RewardedVideoClosed);
    ads->Fire(AdEvent::RewardedVideoShowFailed);
    // Exactly one answer, even after a second close and a failure have arrived.
    EXPECT_THAT(answers, ElementsAre(c.state));
    EXPECT_FALSE(ShieldLeftUp());
    EXPECT_EQ(Count("show rewarded shop"), c.available ? 1 : 0);
}

// The reward event alone separates Watched from Closed. The closed case fires no Started and still
// expects ad_rw_shown, so that event must not wait for Started. A request without a loaded video
// logs no ad_rw_clicked, and a failed show brings up both toasts, the general one first.
INSTANTIATE_TEST_SUITE_P(
    Ads, RewardedVideos,
    ::testing::Values(RewardedCase{"WatchedToItsReward",
                                   true,
                                   true,
                                   {AdEvent::RewardedVideoOpened, AdEvent::RewardedVideoStarted,
                                    AdEvent::RewardedVideoEnded, AdEvent::RewardedVideoRewarded,
                                    AdEvent::RewardedVideoClosed},
                                   RewardedVideoState::Watched,
                                   {"ad_rw_clicked place=shop", "ad_rw_shown place=shop",
                                    "ad_rw_watched place=shop"},
                                   {}},
                      RewardedCase{"ClosedBeforeItsReward",
                                   true,
                                   true,
                                   {AdEvent::RewardedVideoOpened, AdEvent::RewardedVideoClosed},
                                   RewardedVideoState::Closed,
                                   {"ad_rw_clicked place=shop", "ad_rw_shown place=shop"},
                                   {}},
                      RewardedCase{"FailedToShow",
                                   true,
                                   true,
                                   {AdEvent::RewardedVideoShowFailed},
                                   RewardedVideoState::Failed,
                                   {"ad_rw_clicked place=shop", "ad_rw_failed place=shop"},
                                   {kNoVideo, kFailed}},
                      RewardedCase{"NoneLoaded",
                                   false,
                                   true,
                                   {},
                                   RewardedVideoState::NotReady,
                                   {"ad_rw_failed place=shop"},
                                   {kNoVideo}},
                      RewardedCase{"NoneLoadedAndNoNetwork",
                                   false,
                                   false,
                                   {},
                                   RewardedVideoState::NotReady,
                                   {"ad_rw_failed place=shop"},
                                   {kNoInternet}}),
    [](const auto& param) { return std::string(param.param.name); });

// The video is closed without a reward at 40 s, and the interstitial 6 s later must still be
// shown. Had the close counted as a watched video, the request would be held, as the caps cases
// show even 30 s after a watched one.
TEST_F(AdsTest, AClosedVideoSetsNoTimeStampAndAWatchedOneDoes) {
    Start();
    RunUntil(startedAt + 40.0f);
    ads->rewardedVideoAvailable = true;
    Ads::ShowRewardedVideo("shop", nullptr);
    ads->Fire(AdEvent::RewardedVideoClosed);
    RunUntil(startedAt + 46.0f);
    EXPECT_TRUE(Ads::ShowInterstitial("menu", nullptr));
}

class LostRewardedVideos : public AdsTest, public ::testing::WithParamInterface<bool> {};

// In both variants the video is lost after the readiness test has passed, so the answer is Failed
// and not NotReady.
TEST_P(LostRewardedVideos, AreAFailedShowOnceTheShieldIsUp) {
    const bool refused = GetParam();
    Start();
    ads->rewardedVideoAvailable = true;
    if (refused)
        ads->showsThrow = true;
    else
        ads->rewardedVideoAnswers = 1;  // the readiness test sees it, the show does not
    std::vector<RewardedVideoState> answers;
    Ads::ShowRewardedVideo("shop", [&](RewardedVideoState s) { answers.push_back(s); });
    EXPECT_THAT(answers, ElementsAre(RewardedVideoState::Failed));
    // The whole history is compared: the shield went up once and came down once, so the loss was
    // found after it was raised.
    EXPECT_EQ(shield, (Lines{"up", "down"}));
    EXPECT_EQ(Messages(), (Lines{kNoVideo, kFailed}));
    // The next request is not taken for one under way.
    ads->rewardedVideoAvailable = false;
    // Lifts the limit on readiness answers, so that the next request sees plainly that no video is
    // available.
    ads->rewardedVideoAnswers.reset();
    Ads::ShowRewardedVideo("shop", [&](RewardedVideoState s) { answers.push_back(s); });
    // NotReady proves that the lost request was cleared; one still under way would have had the
    // second request answered Closed.
    EXPECT_THAT(answers, ElementsAre(RewardedVideoState::Failed, RewardedVideoState::NotReady));
}

INSTANTIATE_TEST_SUITE_P(Ads, LostRewardedVideos, ::testing::Bool(), [](const auto& param) {
    return std::string(param.param ? "ShowThrows" : "VideoExpired");
});

TEST_F(AdsTest, ASecondRequestWhileOneIsUnderWayIsAnsweredClosedAtOnce) {
    Start();
    ads->rewardedVideoAvailable = true;
    std::vector<std::string> answers;
    Ads::ShowRewardedVideo("shop", [&](RewardedVideoState s) {
        answers.push_back("first " + std::string(ToString(s)));
    });
    Ads::ShowRewardedVideo("menu", [&](RewardedVideoState s) {
        answers.push_back("second " + std::string(ToString(s)));
    });
    // The second caller is answered inside its own call, while the first still waits for the
    // network.
    EXPECT_EQ(answers, (Lines{"second Closed"}));
    ads->Fire(AdEvent::RewardedVideoOpened);
    ads->Fire(AdEvent::RewardedVideoRewarded);
    ads->Fire(AdEvent::RewardedVideoClosed);
    // The refused request must not take over the first one's callback or outcome.
    EXPECT_EQ(answers, (Lines{"second Closed", "first Watched"}));
    EXPECT_EQ(Count("show rewarded shop"), 1);
    EXPECT_EQ(Count("show rewarded menu"), 0);
}

TEST_F(AdsTest, VipPlayersStillGetRewardedVideos) {
    Profile::SetVip(true);
    Start();
    ads->rewardedVideoAvailable = true;
    std::optional<RewardedVideoState> answer;
    Ads::ShowRewardedVideo("shop", [&](RewardedVideoState s) { answer = s; });
    // Opened and Started are left out: a reward followed by a close is enough for Watched.
    ads->Fire(AdEvent::RewardedVideoRewarded);
    ads->Fire(AdEvent::RewardedVideoClosed);
    EXPECT_EQ(answer, RewardedVideoState::Watched);
}

TEST_F(AdsTest, TheBannerStaysOffAndItsFaultsAreSwallowed) {
    Start();
    // Called directly, as the start requests no banner; the count of one covers this call alone.
    AdsTestAccess::LoadBanner();
    EXPECT_EQ(Count("load banner"), 1);
    ads->Fire(AdEvent::BannerLoaded);
    EXPECT_TRUE(AdsTestAccess::BannerReady());
    // Banners are not allowed in this game, so a loaded one is never displayed.
    EXPECT_EQ(Count("display banner"), 0);
    ads->Fire(AdEvent::BannerLoadFailed);
    EXPECT_FALSE(AdsTestAccess::BannerReady());
    // Only the failed load is logged; the successful one before it left no event.
    EXPECT_EQ(Events(), (Lines{"ad_bn_failed"}));
    ads->showsThrow = true;
    EXPECT_NO_THROW(AdsTestAccess::Get().HideBanner());
    // The hide call did reach the network, so the missing exception does not come from skipping
    // it.
    EXPECT_EQ(Count("hide banner"), 1);
}

TEST_F(AdsTest, PauseAndResumeReachTheNetwork) {
    Start();
    // No frame runs between the two changes, so each must be passed on as it happens.
    engine::Application::SetPaused(true);
    engine::Application::SetPaused(false);
    EXPECT_EQ(Count("pause"), 1);
    EXPECT_EQ(Count("resume"), 1);
}

// Start is left out on purpose: callers must get their answer even when advertising has never
// begun, or they would wait for ever.
TEST_F(AdsTest, BeforeTheStartNothingIsShownAndEveryCallerHearsBack) {
    int finished = 0;
    EXPECT_FALSE(Ads::ShowInterstitial("menu", [&] { ++finished; }));
    std::optional<RewardedVideoState> answer;
    Ads::ShowRewardedVideo("shop", [&](RewardedVideoState s) { answer = s; });
    EXPECT_EQ(finished, 1);
    EXPECT_EQ(answer, RewardedVideoState::NotReady);
    EXPECT_FALSE(ShieldLeftUp());
}

}  // namespace
}  // namespace Corvane

namespace Corvane {
namespace {

using AdsWithoutShieldTest = ServicesTest;

// This fixture has no loading shield. The video is made available so that the request gets past
// the readiness test and on to the shield.
TEST_F(AdsWithoutShieldTest, AMissingLoadingShieldIsAnErrorThatLeavesNoRequestUnderWay) {
    AdsTestAccess::Init();
    ads->rewardedVideoAvailable = true;
    EXPECT_THROW(Ads::ShowRewardedVideo("shop", [](RewardedVideoState) {}), MissingReferenceError);
    std::optional<RewardedVideoState> answer;
    // The second request must throw as well. If the first had been left under way, this one would
    // be answered Closed without reaching the shield.
    EXPECT_THROW(Ads::ShowRewardedVideo("shop", [&](RewardedVideoState s) { answer = s; }),
                 MissingReferenceError);
    EXPECT_EQ(answer, std::nullopt);                          // not taken for a request under way
    // The start can be the last call because no frame has run, so the delayed interstitial load
    // has not been requested.
    EXPECT_EQ(ads->calls.lines().back(), "start 7c2be05a3");  // nothing was shown
}

}  // namespace
}  // namespace Corvane
