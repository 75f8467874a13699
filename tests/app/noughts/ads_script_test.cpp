// The advertising flows of examples/ads.txt played through the program on differently behaved
// simulated ad networks: whatever the network does, every request gets one answer, the loading
// shield comes down, and interstitials keep to their caps.
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <unistd.h>

#include "tests/support/program.h"
#include "tests/support/temp_folder.h"

namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;

// One simulated network and what a run on it must produce. The test compares the lists whole and
// in order, so an extra toast or a missing answer fails as surely as a wrong one.
struct NetworkCase {
    const char* name;
    const char* settings;             // ads.json; nullptr: none
    const char* rewarded;             // the rewarded video's answer
    std::vector<bool> interstitials;  // whether each of the three requests showed one
    const char* failure;              // an error that an ad_failed line must name, or ""
    std::vector<std::string> toasts;  // the messages the player saw
};

// GoogleTest finds this overload by the parameter's type and shows the case name in its messages
// instead of the raw bytes of the struct.
void PrintTo(const NetworkCase& c, std::ostream* out) {
    *out << c.name;
}

// Runs the program in a scratch folder of the test's own. Run leaves the complete result in
// result_, so a test can look at the error output or the raw text besides the parsed events.
class AdsScript : public ::testing::TestWithParam<NetworkCase> {
protected:
    void SetUp() override {
        scratch_ = testing_support::TestFolderPath(
            "noughts-ads", ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Cleared before use as well as after, since a run that was killed never reaches TearDown
        // and its saved data would carry over.
        fs::remove_all(scratch_);
        fs::create_directories(scratch_ / "data");
    }
    void TearDown() override { fs::remove_all(scratch_); }

    // The run's event stream, one object a line.
    std::vector<Json> Run(const char* settings, const std::string& seed = "1") {
        // The stream is a temporary that closes at the end of the statement, so the settings are
        // on disk before the program starts.
        if (settings != nullptr)
            std::ofstream(scratch_ / "data" / "ads.json") << settings;
        const std::string script = std::string(NOUGHTS_SOURCE_DIR) + "/examples/ads.txt";
        result_ =
            testing_support::RunProgram(NOUGHTS_PROGRAM,
                                        {"--headless", "--data-dir", (scratch_ / "data").string(),
                                         "--seed", seed, "--script", script, "--events"},
                                        scratch_);
        // EXPECT and not ASSERT, because a fatal assertion can't be used in a function that
        // returns a value.
        EXPECT_EQ(result_.status, 0) << result_.err;
        std::vector<Json> events;
        std::size_t start = 0;
        // Relies on a newline after every object, the last included. For "{}\n{}\n" the line
        // starts are 0 and 3, and the next start, 6, equals the size and ends the loop.
        while (start < result_.out.size()) {
            const std::size_t end = result_.out.find('\n', start);
            events.push_back(Json::parse(result_.out.substr(start, end - start)));
            start = end + 1;
        }
        return events;
    }

    fs::path scratch_;
    testing_support::ProgramResult result_{};
};

// Reads the event stream once, collecting what each kind of event says and checking the
// interstitial gaps on the way, then compares the collected lists with the case.
TEST_P(AdsScript, EveryRequestIsAnsweredOnceTheShieldComesDownAndTheCapsHold) {
    const NetworkCase& c = GetParam();
    const std::vector<Json> events = Run(c.settings);

    std::vector<bool> shown;
    std::vector<std::string> rewarded;
    int interstitialCallbacks = 0;
    // Only the latest shield event is kept, so the check is on how the run ends. If the shield
    // never appeared this stays empty, and the comparison fails too.
    std::optional<std::string> shield;
    std::vector<double> interstitialShows;
    std::optional<double> lastReward;
    std::vector<std::string> toasts;
    // Starts out true when the case names no error. Such a case doesn't demand that ad_failed is
    // absent.
    bool failureNamed = *c.failure == '\0';
    for (const Json& event : events) {
        const std::string name = event["event"];
        const double time = event["time"];
        if (name == "ad_requested" && event["format"] == "interstitial")
            shown.push_back(event["shown"]);
        if (name == "ad_callback" && event["format"] == "interstitial")
            ++interstitialCallbacks;
        if (name == "ad_callback" && event["format"] == "rewarded")
            rewarded.push_back(event["state"]);
        if (name.starts_with("shield_") && event["shield"] == "LoadingShield")
            shield = name;
        if (name == "ad_failed" && event["error"] == c.failure)
            failureNamed = true;
        if (name == "toast")
            toasts.push_back(event["text"]);
        if (name == "ad_reward")
            lastReward = time;
        if (name == "ad_shown" && event["format"] == "interstitial") {
            // Advertising starts a few frames into the run; every cap is 45 seconds.
            EXPECT_GE(time, 45.0);
            // The gap is counted from the previous interstitial and, below, from the latest
            // reward, so a watched video holds interstitials back as well. In the Defaults case
            // that is why the second request shows none, while with a viewer who leaves early it
            // shows one.
            if (!interstitialShows.empty()) {
                EXPECT_GE(time - interstitialShows.back(), 45.0);
            }
            if (lastReward) {
                EXPECT_GE(time - *lastReward, 45.0);
            }
            interstitialShows.push_back(time);
        }
    }
    EXPECT_EQ(shown, c.interstitials);
    // Each of the three requests gets its callback, including those that showed nothing.
    EXPECT_EQ(interstitialCallbacks, 3);
    // Comparing with a list of one element also catches a second answer to the same request.
    EXPECT_EQ(rewarded, std::vector<std::string>{c.rewarded});
    EXPECT_EQ(shield, "shield_hidden");
    EXPECT_EQ(toasts, c.toasts);
    EXPECT_TRUE(failureNamed) << "no ad_failed line names \"" << c.failure << "\"";

    std::ifstream log(scratch_ / "data" / "analytics.jsonl");
    const std::string text((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
    // Matched as plain text, so the order of the keys and the absence of spaces are part of what
    // is checked.
    EXPECT_NE(text.find(R"({"service":"ads","call":"start","appKey":"7c2be05a3"})"),
              std::string::npos);
}

const char* const kNoVideo = "No video available at the moment. Try again later";

// Each case departs from the defaults in at most one setting, so a different result can be traced
// to it. The function at the end turns the case name into the test's suffix, which GoogleTest
// requires to be unique and made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Networks, AdsScript,
    ::testing::Values(
        NetworkCase{"Defaults", nullptr, "Watched", {false, false, true}, "", {}},
        // Without a watched video the second request, past the first cap, shows one.
        NetworkCase{"ViewerLeavesEarly",
                    R"({"rewarded_completion": 0})",
                    "Closed",
                    {false, true, true},
                    "",
                    {}},
        NetworkCase{"NoNetwork",
                    R"({"network": false})",
                    "NotReady",
                    {false, false, false},
                    "no network connection",
                    {"No internet connection. Try again"}},
        NetworkCase{"NoInterstitialFill",
                    R"({"interstitial": {"fill_rate": 0}})",
                    "Watched",
                    {false, false, false},
                    "no fill",
                    {}},
        NetworkCase{"VideosFailToPlay",
                    R"({"rewarded": {"show_failure_rate": 1}})",
                    "Failed",
                    {false, true, true},
                    "the video failed to play",
                    {kNoVideo, "Video failed to show. Please retry"}},
        // The video is not there yet when it is asked for, so nothing holds interstitials.
        NetworkCase{"SlowVideoLoads",
                    R"({"rewarded": {"latency": 10}})",
                    "NotReady",
                    {false, true, true},
                    "",
                    {kNoVideo}}),
    [](const auto& param) { return std::string(param.param.name); });

// Uses the fixture without a parameter, so nothing it runs may call GetParam, which is valid only
// inside a TEST_P.
TEST_F(AdsScript, ABrokenSettingsFileIsOneWarningAndTheDefaultsApply) {
    const std::vector<Json> events = Run(R"({"fill_rate": 2})");
    EXPECT_NE(result_.err.find("ads.json: 'fill_rate' must be from 0 to 1, not 2"),
              std::string::npos)
        << result_.err;
    int shown = 0;
    for (const Json& event : events)
        shown += event["event"] == "ad_shown" ? 1 : 0;
    EXPECT_EQ(shown, 2);  // the rewarded video and the last interstitial, as with no file
}

// With both rates at one half, fills and completed videos are left to chance, and equal output has
// to come from the seed. The second run starts in the data folder the first one left behind, so
// the events must not depend on those files either.
TEST_F(AdsScript, ASeedMakesAnUncertainNetworkPlayTheSameEveryTime) {
    const char* settings = R"({"fill_rate": 0.5, "rewarded_completion": 0.5})";
    Run(settings, "7");
    // Copied, because the next Run overwrites result_.
    const std::string out = result_.out;
    Run(settings, "7");
    EXPECT_EQ(result_.out, out);
}

}  // namespace
