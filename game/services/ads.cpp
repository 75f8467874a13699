/*
 * Runs interstitials, rewarded videos and the banner through the mediation SDK. Init registers the
 * handlers, starts the network and schedules the first interstitial load; show requests made
 * before that are refused. An accepted request only starts an ad: the outcome arrives through SDK
 * events, whose handlers log it, update the cap clocks and answer the caller. A pending callback
 * is kept in a member and emptied before it is called, which limits it to one call. The request
 * methods and the handlers share the flags of the interstitial cycle: load, show, close, load
 * again.
 */
#include "game/services/ads.h"

#include <exception>
#include <utility>

#include "platform/bridge/bridge.h"
#include "platform/core/application.h"
#include "platform/core/log.h"
#include "platform/core/ref.h"
#include "platform/core/time.h"

#include "game/data/profile.h"
#include "game/frame/scene_manager.h"
#include "game/services/analytics.h"
#include "game/services/build_settings.h"
#include "game/services/config.h"

namespace Corvane {

namespace {

using engine::sdk::AdEvent;
using engine::sdk::AdEventInfo;

engine::sdk::AdMediationSdk& Sdk() {
    return engine::sdk::Ads();
}

}  // namespace

const std::string_view Ads::SdkName = kAdSdkName;

std::string_view ToString(RewardedVideoState state) {
    switch (state) {
        case RewardedVideoState::Closed:
            return "Closed";
        case RewardedVideoState::NotReady:
            return "NotReady";
        case RewardedVideoState::Failed:
            return "Failed";
        case RewardedVideoState::Watched:
            return "Watched";
    }
    // Reached only by a value outside the enumeration, such as an integer cast to it.
    return "Unknown";
}

float Ads::Now() {
    // Real time keeps the caps running down even while game time is slowed or stopped.
    return engine::Time::realtimeSinceStartup();
}

void Ads::Init() {
    if (_state != State::NotInitialized)
        return;
    // Changed before any SDK call, so a repeated or nested Init returns at the test above.
    _state = State::Initializing;
    // Counting from here turns the first cap into a delay after Init: with Init at 5 s and a first
    // cap of 30 s, no interstitial shows before 35 s.
    _lastInterstitialShowTime = Now();
    engine::sdk::AdMediationSdk& sdk = Sdk();
    // Registered before Start, so an event reported while the network starts already finds its
    // handler.
    RegisterHandlers(sdk);
    SetEnabled(false);
    // The network and the analytics backend get the same user id, so their records can be matched.
    const std::string advertiserId = sdk.AdvertiserId();
    sdk.SetUserId(advertiserId);
    engine::sdk::Analytics().SetUserId(advertiserId);
    sdk.Start(Config::AdNetworkId());
    StartRoutine(LoadInterstitialAfterDelay());
    _state = State::Initialized;
}

engine::Routine Ads::LoadInterstitialAfterDelay() {
    // Ads count on the unscaled clock, like the caps.
    co_await engine::WaitForSecondsRealtime(InterstitialLoadDelayTime);
    LoadInterstitial(false);
}

void Ads::RegisterHandlers(engine::sdk::AdMediationSdk& sdk) {
    // The handlers outlive nothing: once the component is gone they do nothing.
    const auto on = [&sdk, self = engine::Ref<Ads>(this)](AdEvent event, void (Ads::*handler)()) {
        sdk.On(event, [self, handler](const AdEventInfo&) {
            if (Ads* ads = self.get())
                (ads->*handler)();
        });
    };
    const auto ignore = [&sdk](AdEvent event) { sdk.On(event, [](const AdEventInfo&) {}); };
    on(AdEvent::RewardedVideoShowFailed, &Ads::OnRewardedVideoShowFailed);
    on(AdEvent::RewardedVideoOpened, &Ads::OnRewardedVideoOpened);
    on(AdEvent::RewardedVideoClosed, &Ads::OnRewardedVideoClosed);
    ignore(AdEvent::RewardedVideoStarted);
    // Ended and Rewarded both mark the video as watched, in whichever order they come or if only
    // one does. Logging waits for the close, so two reports still give one watched event.
    on(AdEvent::RewardedVideoEnded, &Ads::OnRewardedVideoWatched);
    on(AdEvent::RewardedVideoRewarded, &Ads::OnRewardedVideoWatched);
    ignore(AdEvent::RewardedVideoClicked);
    ignore(AdEvent::RewardedVideoAvailabilityChanged);
    on(AdEvent::InterstitialReady, &Ads::OnInterstitialReady);
    on(AdEvent::InterstitialLoadFailed, &Ads::OnInterstitialLoadFailed);
    ignore(AdEvent::InterstitialOpened);
    on(AdEvent::InterstitialClosed, &Ads::OnInterstitialClosed);
    on(AdEvent::InterstitialShowSucceeded, &Ads::OnInterstitialShowSucceeded);
    on(AdEvent::InterstitialShowFailed, &Ads::OnInterstitialShowFailed);
    sdk.On(AdEvent::InterstitialClicked, [self = engine::Ref<Ads>(this)](const AdEventInfo&) {
        if (Ads* ads = self.get())
            Analytics::LogInterstitialClickedEvent(ads->_interstitialPlace);
    });
    on(AdEvent::BannerLoaded, &Ads::OnBannerLoaded);
    on(AdEvent::BannerLoadFailed, &Ads::OnBannerLoadFailed);
    sdk.On(AdEvent::BannerClicked, [](const AdEventInfo&) { Analytics::LogBannerClickedEvent(); });
}

// Interstitials --------------------------------------------------------------------------------

bool Ads::CanShowInterstitial() const {
    if (Profile::Vip() || _state != State::Initialized)
        return false;
    // While a load is in flight a request is refused rather than queued, so it cannot restart the
    // load or reset its attempt count.
    if (_showingInterstitial || _requestingInterstitial)
        return false;
    const float now = Now();
    // A watched video holds interstitials back too. With a cap of 30 s, a video closed at 100 s
    // blocks them until 130 s.
    if (now - _lastRewardedVideoShowTime < Config::InterstitialRewardedVideoCappingTime())
        return false;
    // The first interstitial has a cap of its own; after one has been shown the regular cap
    // applies. With an ad shown at 200 s and a regular cap of 60 s, the test passes from 260 s on.
    const float cap = _interstitialShown ? Config::InterstitialCappingTime()
                                         : Config::FirstInterstitialCappingTime();
    return now - _lastInterstitialShowTime >= cap;
}

bool Ads::ShowInterstitial(std::string_view place, std::function<void()> onFinished) {
    Ads* ads = Instance();
    // A refused request still runs onFinished, before the return, so a caller can put its next
    // step in the callback and ignore the result.
    if (ads == nullptr || !ads->CanShowInterstitial()) {
        if (onFinished)
            onFinished();
        return false;
    }
    // Stored as a string because the shown, failed and clicked handlers log the place later, when
    // the caller's text may be gone.
    ads->_interstitialPlace = std::string(place);
    if (Sdk().IsInterstitialReady()) {
        ads->_showingInterstitial = false;
        ads->ShowReadyInterstitial(std::move(onFinished));
        return true;
    }
    // No ad is loaded: the caller goes on without one, and the load started here serves a later
    // request.
    Analytics::LogInterstitialFailedEvent(place);
    ads->LoadInterstitial(false);
    if (onFinished)
        onFinished();
    return false;
}

void Ads::ShowReadyInterstitial(std::function<void()> onFinished) {
    if (!interstitialAllowed_) {
        if (onFinished)
            onFinished();
        return;
    }
    // Stored before the SDK is called, in case the show is reported from within that call.
    _onIntersitialRequestProcessed = std::move(onFinished);
    _showingInterstitial = false;
    try {
        Sdk().ShowInterstitial("FS" + Config::FormatFloat(Config::InterstitialCappingTime()));
    } catch (const std::exception& error) {
        engine::Log::Warning(std::string("[Ads] interstitial show failed: ") + error.what());
        // A show that throws may bring no event, so the caller is released here. If a failure is
        // reported as well, the callback has already been taken.
        FinishInterstitialRequest();
    }
}

void Ads::FinishInterstitialRequest() {
    // Taken before the call: a network that reports a show twice (or a show that throws and then
    // reports a failure) must not call the caller twice.
    std::function<void()> finished = std::exchange(_onIntersitialRequestProcessed, nullptr);
    if (finished)
        finished();
}

// Starts a load with the full number of attempts. CanShowInterstitial refuses requests while
// _requestingInterstitial is set, which lasts until the ad is ready or the attempts are used up.
void Ads::LoadInterstitial(bool showImediately) {
    _showingInterstitial = showImediately;
    _interstitialState = InterstitialState::NotReady;
    _nInterstitialAttempts = 0;
    _requestingInterstitial = true;
    Sdk().LoadInterstitial();
}

// Serves both failed loads and failed shows. With MAXInterstitialAttempts at 3, the first two
// failures (counts 1 and 2) load again and the third gives up. Giving up clears the request flag,
// so a later ShowInterstitial can start a new load with the count back at 0.
void Ads::RetryInterstitial() {
    ++_nInterstitialAttempts;
    if (_nInterstitialAttempts < MAXInterstitialAttempts) {
        Sdk().LoadInterstitial();
        return;
    }
    _showingInterstitial = false;
    _requestingInterstitial = false;
}

// Ends the loading phase, so requests are judged by the caps again. For a load that was asked to
// show at once, the waiting callback is moved out of the member, because ShowReadyInterstitial
// either stores it again or calls it directly.
void Ads::OnInterstitialReady() {
    _requestingInterstitial = false;
    _interstitialState = InterstitialState::Available;
    if (_showingInterstitial)
        ShowReadyInterstitial(std::exchange(_onIntersitialRequestProcessed, nullptr));
}

void Ads::OnInterstitialLoadFailed() {
    _interstitialState = InterstitialState::LoadFailed;
    RetryInterstitial();
}

// The cap runs from the reported start of the show, not from the close, and the caller is answered
// at this point as well. From here on CanShowInterstitial uses the regular cap.
void Ads::OnInterstitialShowSucceeded() {
    Analytics::LogInterstitialShownEvent(_interstitialPlace);
    _lastInterstitialShowTime = Now();
    _interstitialShown = true;
    FinishInterstitialRequest();
}

// A failed show counts as one of the attempts of the current load. The callback comes last, so it
// runs after the retry has updated the shared state.
void Ads::OnInterstitialShowFailed() {
    Analytics::LogInterstitialFailedEvent(_interstitialPlace);
    RetryInterstitial();
    FinishInterstitialRequest();
}

// An interstitial is shown once, so the next is loaded at the close to be ready when the cap has
// run out.
void Ads::OnInterstitialClosed() {
    LoadInterstitial(false);
}

// Rewarded videos ------------------------------------------------------------------------------

bool Ads::RewardedVideoReady() const {
    return _state == State::Initialized && Sdk().IsRewardedVideoAvailable();
}

// Leads to one of four answers: NotReady without a component or a video, Closed while another
// request is under way, Failed when the show does not start, and otherwise the state found when
// the video closes.
void Ads::ShowRewardedVideo(std::string_view place,
                            std::function<void(RewardedVideoState)> callback) {
    Ads* ads = Instance();
    if (ads == nullptr) {
        if (callback)
            callback(RewardedVideoState::NotReady);
        return;
    }
    // A stored callback is the mark of a request under way. The newcomer is turned away before
    // anything is written, so the running request keeps its place, state and callback.
    if (ads->_rewardedVideoCallback) {
        if (callback)
            callback(RewardedVideoState::Closed);
        return;
    }
    if (!ads->RewardedVideoReady()) {
        Analytics::LogRewardedVideoFailedEvent(place);
        if (callback)
            callback(RewardedVideoState::NotReady);
        ads->ShowNoVideoMessage();
        return;
    }
    ads->_rewardedVideoPlace = std::string(place);
    Analytics::LogRewardVideoClickedEvent(place);
    // The default outcome: unless Ended or Rewarded is reported before the close, the caller hears
    // Closed.
    ads->_rewardedVideoState = RewardedVideoState::Closed;
    // The shield goes up before the request counts as under way: a scene without its loading
    // shield raises here, and must not leave every later request answered Closed.
    SceneManager::ShowLoading(true, 0.7f);
    // A request without a callback is still under way until the network reports its end.
    ads->_rewardedVideoCallback = callback ? std::move(callback) : [](RewardedVideoState) {};
    // The video may have gone since the test above (or the network may refuse the show): either
    // is a failed show, so that the shield comes down and the caller gets its answer.
    if (!Sdk().IsRewardedVideoAvailable()) {
        ads->OnRewardedVideoShowFailed();
        return;
    }
    try {
        Sdk().ShowRewardedVideo(ads->_rewardedVideoPlace);
    } catch (const std::exception& error) {
        engine::Log::Warning(std::string("[Ads] rewarded video show failed: ") + error.what());
        // If the network reports the same failure as an event, the handler runs twice, but the
        // callback is taken the first time and the caller hears Failed once.
        ads->OnRewardedVideoShowFailed();
    }
}

void Ads::OnRewardedVideoOpened() {
    Analytics::LogRewardedVideoShownEvent(_rewardedVideoPlace);
    // The close and failure handlers lower the shield too, which covers a video that never
    // reported its opening.
    SceneManager::HideLoading();
}

// Only notes the result; the caller hears it from OnRewardedVideoClosed.
void Ads::OnRewardedVideoWatched() {
    _rewardedVideoState = RewardedVideoState::Watched;
}

// Ends the request. Only a watched video moves the cap clock, so one closed early does not delay
// the next interstitial. The member is emptied before the callback runs, so the callback may ask
// for another video, and a repeated close event finds nobody to call.
void Ads::OnRewardedVideoClosed() {
    if (_rewardedVideoState == RewardedVideoState::Watched) {
        _lastRewardedVideoShowTime = Now();
        Analytics::LogRewardVideoWatchedEvent(_rewardedVideoPlace);
    }
    SceneManager::HideLoading();
    if (auto callback = std::exchange(_rewardedVideoCallback, nullptr))
        callback(_rewardedVideoState);
}

// Shared by the network's event and the two failure paths of ShowRewardedVideo. The shield is
// lowered and the member emptied before the caller is answered, so the callback may start a new
// request at once.
void Ads::OnRewardedVideoShowFailed() {
    Analytics::LogRewardedVideoFailedEvent(_rewardedVideoPlace);
    ShowNoVideoMessage();
    SceneManager::HideLoading();
    if (auto callback = std::exchange(_rewardedVideoCallback, nullptr))
        callback(RewardedVideoState::Failed);
    ShowMessage(kVideoFailedMessage);
}

void Ads::ShowNoVideoMessage() {
    ShowMessage(engine::Application::internetReachable() ? kNoVideoMessage : kNoInternetMessage);
}

void Ads::ShowMessage(std::string_view text) {
    // A message that cannot be shown must not keep the caller from its callback, which the
    // failed-show handler calls after the first message.
    try {
        // makeText only builds the toast; it appears when show is called on the object returned.
        const engine::bridge::JavaClass toast("android.widget.Toast");
        toast
            .CallStatic("makeText", {engine::bridge::CurrentActivity(), std::string(text),
                                     toast.GetStatic("LENGTH_SHORT")})
            .AsObject()
            .Call("show");
    } catch (const engine::bridge::BridgeError& error) {
        engine::Log::Warning(std::string("[Ads] cannot show the message '") + std::string(text) +
                             "': " + error.what());
    }
}

// Banner ---------------------------------------------------------------------------------------

bool Ads::CanShowBanner() const {
    return !Profile::Vip() && Config::BannerEnabled() && _state == State::Initialized &&
           _isBannerReady;
}

void Ads::LoadBanner() {
    // A banner already loaded is kept. OnBannerLoadFailed clears the mark, so a load can be asked
    // for again.
    if (Config::BannerEnabled() && !_isBannerReady)
        Sdk().LoadBanner();
}

void Ads::ShowBanner() {
    if (!bannerAllowed_ || !CanShowBanner())
        return;
    try {
        Sdk().DisplayBanner();
    } catch (const std::exception&) {
        // A banner that cannot be displayed is simply not there.
    }
    Analytics::LogBannerShownedEvent();
}

void Ads::HideBanner() {
    try {
        Sdk().HideBanner();
    } catch (const std::exception&) {
        // Nothing to hide, then.
    }
}

void Ads::OnBannerLoaded() {
    // Set first, because ShowBanner tests it through CanShowBanner.
    _isBannerReady = true;
    ShowBanner();
}

void Ads::OnBannerLoadFailed() {
    Analytics::LogBannerFailedEvent();
    _isBannerReady = false;
}

void Ads::OnApplicationPause(bool paused) {
    Sdk().SetPaused(paused);
}

}  // namespace Corvane
