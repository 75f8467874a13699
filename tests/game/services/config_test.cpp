/*
 * Checks how the game's settings get their values: built-in defaults, replaced by texts from the
 * remote source when these can be read. Init creates the component, which does its loading in its
 * first frame, so a case sets the remote values first, then calls Init, then runs a frame before
 * it reads a setting. The last cases test the text parsers and formatters directly, without a
 * world.
 */
#include "game/services/config.h"

#include <optional>
#include <string>

#include "game/data/event_manager.h"

#include "tests/game/services/services_fixture.h"

namespace Corvane {
namespace {

using ConfigTest = ServicesTest;

TEST_F(ConfigTest, DefaultsHoldWithoutRemoteValues) {
    Config::Init();
    world.RunFrame();
    EXPECT_EQ(Config::InterstitialCappingTime(), 45.0f);
    EXPECT_EQ(Config::FirstInterstitialCappingTime(), 45.0f);
    EXPECT_EQ(Config::InterstitialRewardedVideoCappingTime(), 45.0f);
    EXPECT_EQ(Config::AdNetworkId(), "7c2be05a3");
    EXPECT_EQ(Config::AdNetworkAppKey, "7c2be05a3");
    EXPECT_TRUE(Config::CheatEnabled());
    EXPECT_TRUE(Config::BannerEnabled());
}

TEST_F(ConfigTest, InitCreatesTheComponentWhichIsInitializedAfterItsFirstFrame) {
    Config::Init();
    EXPECT_FALSE(Config::Initialized());
    ASSERT_NE(world.Find("Corvane.Config (Singleton)"), nullptr);
    // Repeated calls are harmless both before and after loading, so callers need not agree on who
    // starts it.
    Config::Init();  // before the first frame: changes nothing
    world.RunFrame();
    EXPECT_TRUE(Config::Initialized());
    Config::Init();
    EXPECT_TRUE(Config::Initialized());
}

TEST_F(ConfigTest, PlacedComponentIsInitializedBeforeAnyoneAsks) {
    auto& config = world.CreateObject("Config").AddComponent<Config>();
    EXPECT_EQ(config.state(), Config::State::Initializing);
    world.RunFrame();
    EXPECT_EQ(config.state(), Config::State::Initialized);
    // Once loaded, the component disables itself; a component placed by hand takes this path
    // without Init.
    EXPECT_FALSE(config.enabled());
}

TEST_F(ConfigTest, RemoteTextsReplaceTheSettingsAndBadOnesKeepThem) {
    // Numbers and booleans are trimmed first, and a grouping comma is dropped, so " 1,000.5 "
    // gives 1000.5. "soon" and "yes" cannot be read and leave the defaults 45 and true. A negative
    // number is accepted: -2.5e1 becomes -25.
    design->remote = {{"interstitial_capping_time", " 1,000.5 "},
                      {"interstitial_reward_capping_time", "soon"},
                      {"first_interstitial_capping_time", "-2.5e1"},
                      {"banner_enabled", " FALSE "},
                      {"cheat_enabled", "yes"},
                      {"ad_network_app_key", "abc123"}};
    Config::Init();
    world.RunFrame();
    EXPECT_EQ(Config::InterstitialCappingTime(), 1000.5f);
    EXPECT_EQ(Config::InterstitialRewardedVideoCappingTime(), 45.0f);
    EXPECT_EQ(Config::FirstInterstitialCappingTime(), -25.0f);
    EXPECT_FALSE(Config::BannerEnabled());
    EXPECT_TRUE(Config::CheatEnabled());
    EXPECT_EQ(Config::AdNetworkId(), "abc123");
}

int announced = 0;
void CountAnnouncement(const EventData&) {
    ++announced;
}

TEST_F(ConfigTest, LoadingAnnouncesConfigsLoadedOnTheBus) {
    // The counter is global and outlives a test, so it starts from zero here.
    announced = 0;
    EventManager::Subscribe(EventType::ConfigsLoaded, &CountAnnouncement);
    Config::Init();
    // Runs beyond the loading frame to show that the announcement is not repeated.
    world.RunFrames(3);
    EXPECT_EQ(announced, 1);
}

struct FloatCase {
    std::string text;
    // Empty when the text must be refused.
    std::optional<float> value;
};

class ConfigFloat : public ::testing::TestWithParam<FloatCase> {};

TEST_P(ConfigFloat, ReadsTheSameOnEveryLocale) {
    EXPECT_EQ(Config::ParseFloat(GetParam().text), GetParam().value) << GetParam().text;
}

// A comma is a group sign, not a decimal one, wherever it stands between whole digits: "0,5" is 5
// and "4,5.0" is 45. It is refused in front or after the point. Also refused are a second sign, an
// inner space, nan, and 1e99, which is beyond the range of a float.
INSTANTIATE_TEST_SUITE_P(Texts, ConfigFloat,
                         ::testing::Values(FloatCase{"45", 45.0f}, FloatCase{"+0.5", 0.5f},
                                           FloatCase{"\t12\n", 12.0f}, FloatCase{"1e2", 100.0f},
                                           FloatCase{"12,345", 12345.0f}, FloatCase{"", {}},
                                           FloatCase{"4,5.0", 45.0f}, FloatCase{"0,5", 5.0f},
                                           FloatCase{",5", {}}, FloatCase{"1.5,0", {}},
                                           FloatCase{"nan", {}}, FloatCase{"1e99", {}},
                                           FloatCase{"12 3", {}}, FloatCase{"+-5", {}},
                                           FloatCase{"++5", {}}, FloatCase{"-5", -5.0f}));

TEST(ConfigFormat, DefaultsAreWrittenInTheInvariantForm) {
    EXPECT_EQ(Config::FormatFloat(45.0f), "45");
    EXPECT_EQ(Config::FormatFloat(0.25f), "0.25");
    EXPECT_EQ(Config::ParseBool("True"), true);
    EXPECT_EQ(Config::ParseBool(" false\t"), false);
    // Only the words count as booleans, in either case and with blanks around them; "1" gives no
    // value.
    EXPECT_EQ(Config::ParseBool("1"), std::nullopt);
}

}  // namespace
}  // namespace Corvane
