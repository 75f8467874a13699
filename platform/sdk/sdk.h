// The outside services the game reports to: an analytics backend, a second analytics service with a
// remote store of texts, an attribution service, an ad mediation network and a social service. The
// game reaches them only through these interfaces; app/ installs the desktop backends, tests and
// headless runs keep the recording null twins (null_sdk.h).
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace engine::sdk {

using Parameters = std::vector<std::pair<std::string, std::string>>;

// The analytics backend. Its dependency check answers once, on a thread of its own, with a status
// ("available" when the backend can be used).
class AnalyticsBackend {
public:
    virtual ~AnalyticsBackend() = default;
    virtual void CheckDependencies(std::function<void(std::string status)> done) = 0;
    virtual void SetCollectionEnabled(bool enabled) = 0;
    // May throw; callers catch and log.
    virtual void LogEvent(std::string_view name, const Parameters& parameters) = 0;
    virtual void SetUserId(std::string_view userId) = 0;
};

enum class AdAction { Clicked, Show, FailedShow, RewardReceived };
enum class AdType { RewardedVideo, Interstitial, Banner };
std::string_view ToString(AdAction action);
std::string_view ToString(AdType type);

// The second analytics service: design and advertising events, and a remote store of texts.
class DesignAnalytics {
public:
    virtual ~DesignAnalytics() = default;
    virtual void Initialize() = 0;
    virtual void DesignEvent(std::string_view name) = 0;
    virtual void AdEvent(AdAction action, AdType type, std::string_view sdkName,
                         std::string_view placement) = 0;
    // The text stored under `key`, or `fallback` when there is none.
    virtual std::string GetRemoteConfigValue(std::string_view key, std::string_view fallback) = 0;
};

enum class AttributionEnvironment { Sandbox, Production };
enum class AttributionLogLevel { Verbose, Debug, Info, Warn, Error, Assert, Suppress };
std::string_view ToString(AttributionEnvironment environment);
std::string_view ToString(AttributionLogLevel level);

struct AttributionConfig {
    std::string appToken;
    AttributionEnvironment environment = AttributionEnvironment::Production;
    bool allowSuppressLogLevel = false;
    AttributionLogLevel logLevel = AttributionLogLevel::Verbose;
    bool sendInBackground = false;
    bool eventBuffering = false;
    bool launchDeferredDeepLink = false;
    std::function<void(std::string_view attribution)> attributionChanged;
};

class AttributionSdk {
public:
    virtual ~AttributionSdk() = default;
    virtual void Start(const AttributionConfig& config) = 0;
    virtual void TrackEvent(std::string_view token, const Parameters& callbackParameters) = 0;
    // The device's advertising identifier, delivered to `done` (possibly empty).
    virtual void RequestAdvertisingId(std::function<void(std::string id)> done) = 0;
};

// What the ad mediation network reports. Every event reaches its handler on the main thread, and
// never inside the call that caused it: at the earliest in the next frame.
enum class AdEvent {
    RewardedVideoShowFailed,
    RewardedVideoOpened,
    RewardedVideoClosed,
    RewardedVideoStarted,
    RewardedVideoEnded,
    RewardedVideoRewarded,
    RewardedVideoClicked,
    RewardedVideoAvailabilityChanged,
    InterstitialReady,
    InterstitialLoadFailed,
    InterstitialOpened,
    InterstitialClosed,
    InterstitialShowSucceeded,
    InterstitialShowFailed,
    InterstitialClicked,
    BannerLoaded,
    BannerLoadFailed,
    BannerClicked,
};
// "interstitial_ready", ...
std::string_view ToString(AdEvent event);

enum class AdFormat { Interstitial, Rewarded, Banner };
// "interstitial", "rewarded", "banner"
std::string_view ToString(AdFormat format);
AdFormat FormatOf(AdEvent event);

struct AdEventInfo {
    AdEvent event = AdEvent::InterstitialReady;
    // The placement the ad was shown under; empty for loads and banners.
    std::string placement;
    // Why a load or a show failed; empty otherwise.
    std::string error;
    // RewardedVideoAvailabilityChanged: whether a video can be shown now.
    bool available = false;
};

using AdHandler = std::function<void(const AdEventInfo& info)>;

// The ad mediation network: one interstitial, one rewarded video and one banner at a time.
class AdMediationSdk {
public:
    virtual ~AdMediationSdk() = default;

    // One handler per event; a later registration replaces the earlier one.
    virtual void On(AdEvent event, AdHandler handler) = 0;

    // The device's advertiser identifier (possibly empty).
    virtual std::string AdvertiserId() = 0;
    virtual void SetUserId(std::string_view userId) = 0;
    // Rewarded videos start loading by themselves once the network has started.
    virtual void Start(std::string_view appKey) = 0;

    virtual void LoadInterstitial() = 0;
    virtual bool IsInterstitialReady() = 0;
    // May throw.
    virtual void ShowInterstitial(std::string_view placement) = 0;

    virtual bool IsRewardedVideoAvailable() = 0;
    virtual void ShowRewardedVideo(std::string_view placement) = 0;

    // A banner as wide as the device, at the bottom of the screen.
    virtual void LoadBanner() = 0;
    // Both may throw.
    virtual void DisplayBanner() = 0;
    virtual void HideBanner() = 0;

    virtual void SetPaused(bool paused) = 0;
};

class SocialSdk {
public:
    virtual ~SocialSdk() = default;
    virtual void Initialize() = 0;
};

// The services in use. Until app/ installs others, each is its null twin.
struct Services {
    std::shared_ptr<AnalyticsBackend> analytics;
    std::shared_ptr<DesignAnalytics> design;
    std::shared_ptr<AttributionSdk> attribution;
    std::shared_ptr<SocialSdk> social;
    std::shared_ptr<AdMediationSdk> ads;
};

// Installs the services; a missing one becomes its null twin. The statics reset restores the null
// twins.
void Install(Services services);
AnalyticsBackend& Analytics();
DesignAnalytics& Design();
AttributionSdk& Attribution();
SocialSdk& Social();
AdMediationSdk& Ads();

}  // namespace engine::sdk
