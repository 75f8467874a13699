// Null twins of the services: they send nothing anywhere and remember every call, so that tests can
// see what the game reported. The analytics backend's dependency check answers on a worker thread,
// as a real one does, with the status the test chooses (or never, to test a backend that hangs).
#pragma once

#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/sdk/sdk.h"

namespace engine::sdk {

// One call as a line of text, e.g. "event ad_fs_shown place=menu".
class CallLog {
public:
    void Add(std::string line);
    std::vector<std::string> lines() const;
    void Clear();

private:
    mutable std::mutex mutex_;
    std::vector<std::string> lines_;
};

class NullAnalyticsBackend final : public AnalyticsBackend {
public:
    // nullopt: the check never answers.
    explicit NullAnalyticsBackend(std::optional<std::string> status = "available");
    ~NullAnalyticsBackend() override;

    void CheckDependencies(std::function<void(std::string status)> done) override;
    void SetCollectionEnabled(bool enabled) override;
    void LogEvent(std::string_view name, const Parameters& parameters) override;
    void SetUserId(std::string_view userId) override;

    // Events whose name is `name` raise an error when logged.
    void FailEventsNamed(std::string name) { failing_ = std::move(name); }
    // Waits for the dependency check's answer to have been delivered.
    void JoinCheck();

    CallLog calls;

private:
    std::optional<std::string> status_;
    std::string failing_;
    std::thread check_;
};

class NullDesignAnalytics final : public DesignAnalytics {
public:
    void Initialize() override;
    void DesignEvent(std::string_view name) override;
    void AdEvent(AdAction action, AdType type, std::string_view sdkName,
                 std::string_view placement) override;
    std::string GetRemoteConfigValue(std::string_view key, std::string_view fallback) override;

    // Texts of the remote store.
    std::vector<std::pair<std::string, std::string>> remote;
    CallLog calls;
};

class NullAttributionSdk final : public AttributionSdk {
public:
    void Start(const AttributionConfig& config) override;
    void TrackEvent(std::string_view token, const Parameters& callbackParameters) override;
    void RequestAdvertisingId(std::function<void(std::string id)> done) override;

    std::string advertisingId = "null-advertising-id";
    std::optional<AttributionConfig> started;
    CallLog calls;
};

// Loads nothing and shows nothing: the test says what is ready and delivers the network's events
// itself with Fire, in whichever frame it likes.
class NullAdMediationSdk final : public AdMediationSdk {
public:
    void On(AdEvent event, AdHandler handler) override;
    std::string AdvertiserId() override;
    void SetUserId(std::string_view userId) override;
    void Start(std::string_view appKey) override;
    void LoadInterstitial() override;
    bool IsInterstitialReady() override { return interstitialReady; }
    void ShowInterstitial(std::string_view placement) override;
    bool IsRewardedVideoAvailable() override;
    void ShowRewardedVideo(std::string_view placement) override;
    void LoadBanner() override;
    void DisplayBanner() override;
    void HideBanner() override;
    void SetPaused(bool paused) override;

    // Calls the handler registered for `info.event`, if any.
    void Fire(const AdEventInfo& info);
    void Fire(AdEvent event) { Fire(AdEventInfo{event, {}, {}, false}); }
    // The events with a handler, in the order they were first registered.
    const std::vector<AdEvent>& registered() const { return registered_; }

    std::string advertiserId = "null-advertiser-id";
    bool interstitialReady = false;
    bool rewardedVideoAvailable = false;
    // When set, the video is there for this many more questions and then gone (a video that
    // expires between two looks).
    std::optional<int> rewardedVideoAnswers;
    // Shows, and banner displays and hides, raise an error.
    bool showsThrow = false;
    CallLog calls;

private:
    std::vector<std::pair<AdEvent, AdHandler>> handlers_;
    std::vector<AdEvent> registered_;
};

class NullSocialSdk final : public SocialSdk {
public:
    void Initialize() override;
    CallLog calls;
};

// "name a=1 b=2": the form CallLog lines use for parameters.
std::string FormatCall(std::string_view what, std::string_view name, const Parameters& parameters);

}  // namespace engine::sdk
