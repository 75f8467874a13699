// Advertising: the ad mediation network behind interstitials (time-capped, preloaded), rewarded
// videos (behind the loading shield, with a callback that says whether the player watched to the
// end) and a banner. VIP players see no interstitials and no banner. Every step is reported
// through Analytics.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "platform/core/routine.h"
#include "platform/sdk/sdk.h"

#include "game/frame/singleton.h"

namespace Corvane {

enum class RewardedVideoState : std::int32_t { Closed = 0, NotReady = 1, Failed = 2, Watched = 3 };
enum class InterstitialState : std::int32_t { NotReady = 0, LoadFailed = 1, Available = 2 };

std::string_view ToString(RewardedVideoState state);

class Ads : public Singleton<Ads> {
public:
    enum class State : std::int32_t { NotInitialized = 0, Initializing = 1, Initialized = 2 };

    // The network's own name, sent with every advertising event to the second analytics service.
    static const std::string_view SdkName;
    static constexpr float InterstitialLoadDelayTime = 3.0f;
    static constexpr int MAXInterstitialAttempts = 3;

    static constexpr std::string_view kNoInternetMessage = "No internet connection. Try again";
    static constexpr std::string_view kNoVideoMessage =
        "No video available at the moment. Try again later";
    static constexpr std::string_view kVideoFailedMessage = "Video failed to show. Please retry";

    // Starts the network; a second call does nothing.
    void Init();

    // True when an interstitial is being shown. `onFinished` runs once in every case: at once when
    // none can be shown, otherwise when the ad has started or failed to.
    static bool ShowInterstitial(std::string_view place, std::function<void()> onFinished);
    // `callback` runs once, with the outcome.
    static void ShowRewardedVideo(std::string_view place,
                                  std::function<void(RewardedVideoState)> callback);

    bool RewardedVideoReady() const;
    void HideBanner();

    bool InterstitialAllowed() const { return interstitialAllowed_; }
    bool BannerAllowed() const { return bannerAllowed_; }
    State state() const { return _state; }

    void OnApplicationPause(bool paused) override;

private:
    friend class Singleton<Ads>;
    // The remote configuration's loading routine starts advertising.
    friend class Config;
    friend struct AdsTestAccess;

    static float Now();

    bool CanShowInterstitial() const;
    void ShowReadyInterstitial(std::function<void()> onFinished);
    void LoadInterstitial(bool showImediately);
    void RetryInterstitial();
    engine::Routine LoadInterstitialAfterDelay();
    // Takes the caller's callback of the interstitial request, so that it runs once only.
    void FinishInterstitialRequest();

    void ShowNoVideoMessage();
    static void ShowMessage(std::string_view text);

    bool CanShowBanner() const;
    void LoadBanner();
    void ShowBanner();

    void RegisterHandlers(engine::sdk::AdMediationSdk& sdk);
    void OnRewardedVideoShowFailed();
    void OnRewardedVideoOpened();
    void OnRewardedVideoClosed();
    void OnRewardedVideoWatched();
    void OnInterstitialReady();
    void OnInterstitialLoadFailed();
    void OnInterstitialClosed();
    void OnInterstitialShowSucceeded();
    void OnInterstitialShowFailed();
    void OnBannerLoaded();
    void OnBannerLoadFailed();

    int _nInterstitialAttempts = 0;
    bool _interstitialShown = false;
    bool _showingInterstitial = false;
    bool _requestingInterstitial = false;
    float _lastInterstitialShowTime = 0;
    float _lastRewardedVideoShowTime = 0;
    InterstitialState _interstitialState = InterstitialState::NotReady;
    bool interstitialAllowed_ = true;
    bool bannerAllowed_ = false;
    State _state = State::NotInitialized;
    std::function<void(RewardedVideoState)> _rewardedVideoCallback;
    RewardedVideoState _rewardedVideoState = RewardedVideoState::Closed;
    std::string _interstitialPlace;
    std::string _rewardedVideoPlace;
    std::function<void()> _onIntersitialRequestProcessed;
    bool _isBannerReady = false;
};

}  // namespace Corvane
