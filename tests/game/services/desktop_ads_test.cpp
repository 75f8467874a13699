#include "platform/sdk/desktop/desktop_ads.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include "platform/base/error.h"
#include "platform/core/application.h"
#include "platform/core/log.h"
#include "platform/core/random.h"
#include "platform/core/scene_object.h"
#include "platform/core/statics.h"
#include "platform/core/time.h"
#include "platform/core/world.h"
#include "platform/sdk/desktop/detail/event_log.h"
#include "platform/widgets/button.h"
#include "platform/widgets/graphic.h"

#include "tests/support/program.h"

namespace engine::sdk {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using Lines = std::vector<std::string>;

struct SettingsCase {
    const char* text;
    const char* error;  // empty: the text is good
};

class AdNetworkSettingsText : public ::testing::TestWithParam<SettingsCase> {};

TEST_P(AdNetworkSettingsText, IsReadOrRefusedNamingTheKey) {
    const SettingsCase& c = GetParam();
    // An empty error marks a text that must parse.
    if (*c.error == '\0') {
        EXPECT_NO_THROW(AdNetworkSettings::Parse(c.text));
        return;
    }
    try {
        AdNetworkSettings::Parse(c.text);
        // Reached only if the bad text was accepted. Only Error is caught below, so an exception
        // of another type escapes and fails the test as well.
        ADD_FAILURE() << "accepted " << c.text;
    } catch (const Error& error) {
        EXPECT_EQ(std::string(error.what()), c.error);
    }
}

// Rates may be exactly 0 or 1, and a latency may be 0. Nested keys are named with their section,
// as in 'rewarded.latency', and a misspelt key is refused instead of being ignored, so the player
// of the file learns of it.
INSTANTIATE_TEST_SUITE_P(
    Ads, AdNetworkSettingsText,
    ::testing::Values(SettingsCase{"{}", ""},
                      SettingsCase{
                          R"({"fill_rate": 0, "network": false, "rewarded_completion": 0.25,
                         "banner": {"latency": 0, "show_failure_rate": 1}})",
                          ""},
                      SettingsCase{R"({"fill_rate": 2})", "'fill_rate' must be from 0 to 1, not 2"},
                      SettingsCase{R"({"rewarded": {"latency": -1}})",
                                   "'rewarded.latency' must be from 0 to 3600 seconds, not -1"},
                      SettingsCase{R"({"interstitial": {"fill_rate": "all"}})",
                                   "'interstitial.fill_rate' must be a number from 0 to 1"},
                      SettingsCase{R"({"network": "off"})", "'network' must be true or false"},
                      SettingsCase{R"({"fil_rate": 1})", "unknown key 'fil_rate'"},
                      SettingsCase{R"({"banner": 1})", "'banner' must be an object"},
                      SettingsCase{"[1]", "not a JSON object"}));

TEST(AdNetworkSettings, TheTopFillRateAppliesWhereAFormatGivesNone) {
    const AdNetworkSettings settings =
        AdNetworkSettings::Parse(R"({"fill_rate": 0.5, "banner": {"fill_rate": 0.25}})");
    // The top rate of 0.5 reaches the two formats without one of their own, while the banner keeps
    // its 0.25. Other values, such as the latency of 1 second, stay at their defaults.
    EXPECT_EQ(settings.interstitial.fillRate, 0.5f);
    EXPECT_EQ(settings.rewarded.fillRate, 0.5f);
    EXPECT_EQ(settings.banner.fillRate, 0.25f);
    EXPECT_EQ(settings.interstitial.latency, 1.0f);
}

class DesktopAdsTest : public ::testing::Test {
protected:
    void SetUp() override {
        Statics::ResetAll();
        // The process id keeps test processes that run side by side apart; the removal below
        // clears what an earlier process with the same id may have left.
        folder_ = fs::temp_directory_path() / ("noughts-ads-test-" + std::to_string(::getpid()));
        fs::remove_all(folder_);
        fs::create_directories(folder_);
    }
    void TearDown() override {
        // The network goes first, while the world and the statics still stand. Its handlers write
        // to events and frames, which would otherwise be destroyed before it, as they are declared
        // later.
        network.reset();
        Statics::ResetAll();
        fs::remove_all(folder_);
    }

    // A network after `settings` (the text of ads.json), each event it delivers recorded with
    // the frame it came in.
    void Open(const std::string& settings = "", AdViewer viewer = AdViewer::Simulated) {
        // An empty text writes no file, so the defaults apply, but it does not delete a file from
        // an earlier Open in the same test. A test that opens twice must therefore run the default
        // case first.
        if (!settings.empty())
            std::ofstream(folder_ / kAdNetworkFileName) << settings;
        network =
            CreateDesktopAdNetwork(std::make_shared<detail::EventLog>(folder_ / "analytics.jsonl"),
                                   folder_ / kAdNetworkFileName, viewer, [] { return "id"; });
        // Subscribes to each event value up to BannerClicked, which is taken to be the last; one
        // added after it would go unrecorded until this bound is moved. This is done before Start,
        // so that nothing raised from there on is missed.
        for (int e = 0; e <= static_cast<int>(AdEvent::BannerClicked); ++e) {
            network->On(static_cast<AdEvent>(e), [this](const AdEventInfo& info) {
                std::string line = std::string(ToString(info.event));
                if (!info.placement.empty())
                    line += " " + info.placement;
                if (!info.error.empty())
                    line += " (" + info.error + ")";
                events.push_back(line);
                frames.push_back(Time::frameCount());
            });
        }
        network->Start("key");
    }
    // Stops at the first frame that reaches the end time and so can overshoot by part of a frame.
    // The cases leave a margin of about 0.1 seconds around each moment they test.
    void RunSeconds(float seconds) {
        const float end = Time::realtimeSinceStartup() + seconds;
        while (Time::realtimeSinceStartup() < end)
            world.RunFrame();
    }
    bool AdOnScreen() const { return world.Find("AdNetwork/AdView") != nullptr; }
    std::string Log() const { return testing_support::ReadFile(folder_ / "analytics.jsonl"); }

    fs::path folder_;
    World world;
    std::shared_ptr<AdMediationSdk> network;
    Lines events;
    std::vector<std::int64_t> frames;
};

TEST_F(DesktopAdsTest, AnInterstitialLoadsAfterItsLatencyPlaysAndClosesByItself) {
    Open(R"({"interstitial": {"latency": 2}})");
    world.RunFrame();
    network->LoadInterstitial();
    // With a latency of 2 seconds, the ad is not ready after 1.9 and is ready after 2.1.
    RunSeconds(1.9f);
    EXPECT_FALSE(network->IsInterstitialReady());
    RunSeconds(0.2f);
    ASSERT_TRUE(network->IsInterstitialReady());
    events.clear();
    frames.clear();

    // The frame of the call is kept to prove that the first event came in a later one. Callers may
    // rely on Show returning before any handler runs.
    const std::int64_t asked = Time::frameCount();
    network->ShowInterstitial("FS45");
    EXPECT_TRUE(events.empty());  // never inside the call
    world.RunFrame();
    EXPECT_EQ(events, (Lines{"interstitial_opened FS45", "interstitial_show_succeeded FS45"}));
    EXPECT_GT(frames.front(), asked);
    EXPECT_TRUE(AdOnScreen());
    // Showing uses up the loaded ad, so another needs a new load.
    EXPECT_FALSE(network->IsInterstitialReady());
    RunSeconds(kInterstitialSeconds + 0.1f);
    EXPECT_EQ(events.back(), "interstitial_closed FS45");
    // The view is looked for one frame after the closing event, since the two need not fall in the
    // same frame.
    world.RunFrame();
    EXPECT_FALSE(AdOnScreen());
    EXPECT_THAT(
        Log(),
        HasSubstr(R"({"service":"ads","call":"show","format":"interstitial","placement":"FS45"})"));
    EXPECT_THAT(
        Log(),
        HasSubstr(
            R"({"service":"ads","call":"event","event":"interstitial_closed","placement":"FS45"})"));
}

TEST_F(DesktopAdsTest, RewardedVideosLoadByThemselvesAndRewardTheViewerWhoStays) {
    // The watched pass uses the defaults and comes first, because its empty settings would not
    // remove the file that the second pass writes.
    for (const bool stays : {true, false}) {
        SCOPED_TRACE(stays ? "watched" : "left halfway");
        events.clear();
        Open(stays ? "" : R"({"rewarded_completion": 0})");
        RunSeconds(1.1f);
        ASSERT_TRUE(network->IsRewardedVideoAvailable());
        network->ShowRewardedVideo("shop");
        RunSeconds(kRewardedSeconds + 0.1f);
        // The first availability change is the finished load and the second is the ad being taken
        // for showing. The reward comes after the end and before the close.
        const Lines watched{
            "rewarded_video_availability_changed", "rewarded_video_availability_changed",
            "rewarded_video_opened shop",          "rewarded_video_started shop",
            "rewarded_video_ended shop",           "rewarded_video_rewarded shop",
            "rewarded_video_closed shop"};
        // A viewer who leaves early gets neither the ended nor the rewarded event. The close comes
        // soon enough for the next video to load within the same running time, hence the third
        // availability change, which the watched case does not reach yet.
        const Lines left{
            "rewarded_video_availability_changed", "rewarded_video_availability_changed",
            "rewarded_video_opened shop",          "rewarded_video_started shop",
            "rewarded_video_closed shop",          "rewarded_video_availability_changed"};
        EXPECT_EQ(events, stays ? watched : left);
        RunSeconds(1.1f);
        EXPECT_TRUE(network->IsRewardedVideoAvailable());  // the next one has loaded
        // The old network is dropped and given two frames to leave the scene before the next one
        // is opened in the same world.
        network.reset();
        world.RunFrames(2);
    }
}

TEST_F(DesktopAdsTest, InTheWindowTheAdStaysUntilThePlayerClosesIt) {
    // With a real player, running time alone closes nothing; the close button does.
    Open("", AdViewer::Player);
    RunSeconds(1.1f);
    network->ShowRewardedVideo("shop");
    RunSeconds(2.0f);
    ASSERT_TRUE(AdOnScreen());
    SceneObject* close = world.Find("AdNetwork/AdView/AdClose");
    ASSERT_NE(close, nullptr);
    // Closed before its countdown ends: no reward.
    close->GetComponent<Button>()->Click();
    world.RunFrames(2);
    EXPECT_FALSE(AdOnScreen());
    EXPECT_EQ(events.back(), "rewarded_video_closed shop");
    EXPECT_EQ(std::count(events.begin(), events.end(), "rewarded_video_rewarded shop"), 0);

    network->LoadInterstitial();
    RunSeconds(1.1f);
    network->ShowInterstitial("FS45");
    // Two seconds past the ad's length it is still there, with its countdown replaced by the
    // closing text.
    RunSeconds(kInterstitialSeconds + 2.0f);
    EXPECT_TRUE(AdOnScreen());
    EXPECT_EQ(world.Find("AdNetwork/AdView/AdCountdown")->GetComponent<Text>()->text(), "Ad over");
    world.Find("AdNetwork/AdView/AdClose")->GetComponent<Button>()->Click();
    world.RunFrames(2);
    EXPECT_EQ(events.back(), "interstitial_closed FS45");
}

TEST_F(DesktopAdsTest, APausedGameHoldsTheAdAndAPressOnItIsAClick) {
    Open();
    network->LoadInterstitial();
    RunSeconds(1.1f);
    network->ShowInterstitial("FS45");
    RunSeconds(1.0f);
    network->SetPaused(true);
    // Ten seconds is longer than the whole ad, so it could not survive this if paused time
    // counted.
    RunSeconds(10.0f);
    EXPECT_TRUE(AdOnScreen());
    network->SetPaused(false);
    world.Find("AdNetwork/AdView")->GetComponent<Button>()->Click();
    // 1.0 second before the pause and 3.9 after it make 4.9, and the ad is still up; 0.2 more
    // makes 5.1 and it has closed. These numbers depend on an interstitial of about 5 seconds and
    // must change with kInterstitialSeconds.
    RunSeconds(3.9f);
    EXPECT_TRUE(AdOnScreen());
    RunSeconds(0.2f);
    EXPECT_EQ(events.back(), "interstitial_closed FS45");
    // The press on the ad was reported as a click and did not close it.
    EXPECT_THAT(events, ::testing::Contains("interstitial_clicked FS45"));
}

TEST_F(DesktopAdsTest, WithoutANetworkEveryLoadFailsAndTheDeviceIsOffline) {
    Open(R"({"network": false})");
    EXPECT_FALSE(Application::internetReachable());
    network->LoadInterstitial();
    network->LoadBanner();
    RunSeconds(1.1f);
    // The banner fails first although it was asked for second: failures wait for the format's
    // latency too, and the banner's is shorter. The rewarded video, which loads by itself, reports
    // nothing.
    EXPECT_EQ(events, (Lines{"banner_load_failed (no network connection)",
                             "interstitial_load_failed (no network connection)"}));
    EXPECT_FALSE(network->IsRewardedVideoAvailable());
    network->ShowRewardedVideo("shop");
    world.RunFrame();
    EXPECT_EQ(events.back(), "rewarded_video_show_failed shop (no ad has been loaded)");
}

TEST_F(DesktopAdsTest, CertainOutcomesTakeNothingFromTheRandomSource) {
    // Takes the first number after seed 5, then seeds again, so that the same number must come
    // next if the ads drew none.
    Random::Seed(5);
    const std::uint64_t expected = Random::Next();
    Random::Seed(5);
    Open(R"({"fill_rate": 1, "interstitial": {"show_failure_rate": 0}, "rewarded_completion": 1})");
    network->LoadInterstitial();
    RunSeconds(1.1f);
    network->ShowInterstitial("FS45");
    network->ShowRewardedVideo("shop");  // refused: another ad is on screen
    RunSeconds(kInterstitialSeconds + 0.2f);
    // Rates of exactly 0 or 1 are decided without a draw, so simulated ads with such settings do
    // not shift the game's own random sequence.
    EXPECT_EQ(Random::Next(), expected);
    EXPECT_THAT(events,
                ::testing::Contains("rewarded_video_show_failed shop (another ad is on screen)"));
}

TEST_F(DesktopAdsTest, TheBannerIsAStripThatShowsOnceLoaded) {
    Open();
    // Displaying a banner before it has loaded is an error for the caller, not a failure event.
    EXPECT_THROW(network->DisplayBanner(), Error);
    network->LoadBanner();
    // Long enough for the banner but too short for the rewarded video that loads by itself; a
    // longer wait would add its availability event to the exact list below.
    RunSeconds(0.6f);
    EXPECT_THAT(events, ElementsAre("banner_loaded"));
    network->DisplayBanner();
    SceneObject* banner = world.Find("AdNetwork/AdBanner");
    ASSERT_NE(banner, nullptr);
    EXPECT_TRUE(banner->activeSelf());
    world.Find("AdNetwork/AdBanner/AdBannerStrip")->GetComponent<Button>()->Click();
    world.RunFrame();
    EXPECT_EQ(events.back(), "banner_clicked");
    network->HideBanner();
    // Hiding takes effect inside the call and only deactivates the object, so the pointer found
    // earlier can still be used.
    EXPECT_FALSE(banner->activeSelf());
}

TEST_F(DesktopAdsTest, ABrokenSettingsFileIsOneWarningNamingIt) {
    LogCapture log;
    // The text breaks off after the colon. The network must still start, with default settings,
    // which the interstitial that loads within 1.1 seconds shows.
    Open("{\"fill_rate\": ");
    EXPECT_EQ(log.Count(LogLevel::Warning), 1u);
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "ads.json: not JSON"));
    network->LoadInterstitial();
    RunSeconds(1.1f);
    EXPECT_TRUE(network->IsInterstitialReady());
}

}  // namespace
}  // namespace engine::sdk
