// The desktop's ad network: a simulation good enough to play every path of the game's advertising.
// Its behaviour comes from the optional "ads.json" in the data folder (all keys optional):
//
//     {"fill_rate": 1, "network": true, "rewarded_completion": 1,
//      "interstitial": {"fill_rate": 1, "latency": 1, "show_failure_rate": 0},
//      "rewarded": {...}, "banner": {...}}
//
// Rates are shares from 0 to 1 (the top-level fill_rate applies to every format unless the format
// names its own), latencies the seconds a load takes. Draws come from the world's random source,
// and a rate of 0 or 1 draws nothing, so the defaults leave the game's random sequence alone.
// Every event is delivered on the main thread by a small component the network keeps in the world,
// in the next frame at the earliest. A shown ad is a full-screen view of ours (a title, a
// countdown, a close button "AdClose"), the banner a strip at the bottom; both exist headless too.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "platform/sdk/sdk.h"

namespace engine::sdk {

namespace detail {
class EventLog;
}

inline constexpr const char* kAdNetworkFileName = "ads.json";

struct AdNetworkSettings {
    struct Format {
        float fillRate = 1.0f;
        float latency = 1.0f;
        float showFailureRate = 0.0f;
    };
    Format interstitial;
    Format rewarded;
    Format banner{1.0f, 0.5f, 0.0f};
    float rewardedCompletion = 1.0f;
    bool network = true;

    // The settings of `text` (the file's content), or why it cannot be used.
    static AdNetworkSettings Parse(std::string_view text);
    // The file's settings; the defaults when there is none (or no path), and, with one warning that
    // names the file and the fault, when it cannot be read or used.
    static AdNetworkSettings Read(const std::filesystem::path& file);
};

// Who watches a shown ad. Headless a simulated viewer lets each ad run its countdown and closes it
// (a rewarded video that it does not watch to the end, halfway through); in the window the player
// closes it with the close button.
enum class AdViewer { Simulated, Player };

// Seconds an ad plays before it may close by itself (a rewarded video: before its reward).
inline constexpr float kInterstitialSeconds = 5.0f;
inline constexpr float kRewardedSeconds = 6.0f;
// A rewarded video that failed to load is tried again after this long.
inline constexpr float kRewardedRetrySeconds = 10.0f;

// `advertiserId` gives the device's identifier, the one the attribution service also reads.
std::shared_ptr<AdMediationSdk> CreateDesktopAdNetwork(std::shared_ptr<detail::EventLog> log,
                                                       const std::filesystem::path& settingsFile,
                                                       AdViewer viewer,
                                                       std::function<std::string()> advertiserId);

}  // namespace engine::sdk
