// Remote configuration: six settings with built-in defaults, and the initialisation that the
// start-up sequence waits for.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "game/frame/singleton.h"

namespace Corvane {

class Config : public Singleton<Config> {
public:
    enum class State : int { None = 0, Initializing = 1, Initialized = 2 };

    // The ad network's app key built into the game (a build setting).
    static const std::string AdNetworkAppKey;

    static void Init();
    static bool Initialized();

    static float InterstitialCappingTime() { return interstitialCappingTime_; }
    static float FirstInterstitialCappingTime() { return firstInterstitialCappingTime_; }
    static float InterstitialRewardedVideoCappingTime() {
        return interstitialRewardedVideoCappingTime_;
    }
    static const std::string& AdNetworkId() { return adNetworkId_; }
    static bool CheatEnabled() { return cheatEnabled_; }
    static bool BannerEnabled() { return bannerEnabled_; }

    // Reads the settings from the second analytics service's remote store, announces
    // ConfigsLoaded on the event bus and starts advertising. The per-frame step calls it in place
    // of finishing without remote values, so that a tester's remote-config.json takes effect.
    void LoadConfigs();

    State state() const { return _state; }

    void Update() override;

    // Readers of the remote texts. The culture of the device is not consulted: a decimal point,
    // an optional exponent and ',' group separators are read the same everywhere.
    static std::optional<float> ParseFloat(std::string_view text);
    static std::optional<bool> ParseBool(std::string_view text);
    // The invariant form of a float: "45", "0.5".
    static std::string FormatFloat(float value);

    // Back to the built-in defaults (the statics reset does this for tests).
    static void ResetSettings();

private:
    friend class Singleton<Config>;

    std::string GetConfigValue(std::string_view key, const std::string& current) const;
    float GetConfigValue(std::string_view key, float current) const;
    bool GetConfigValue(std::string_view key, bool current) const;

    State _state = State::Initializing;

    static float interstitialCappingTime_;
    static float firstInterstitialCappingTime_;
    static float interstitialRewardedVideoCappingTime_;
    static std::string adNetworkId_;
    static bool cheatEnabled_;
    static bool bannerEnabled_;
};

}  // namespace Corvane
