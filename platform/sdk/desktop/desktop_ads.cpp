/*
 * Simulates an ad network for interstitials, rewarded videos and a banner, with odds and delays
 * taken from JSON settings. Calls from the game set flags and queue jobs through Later. A
 * component in the world calls Pump in its Update, which runs the jobs that have come due and then
 * advances the ad on screen. Dispatch is where events leave: it logs each one and calls the
 * handler registered for it. Loads can succeed only once Start has been called, and the two
 * full-screen formats share one slot, so they cannot overlap.
 */
#include "platform/sdk/desktop/desktop_ads.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "platform/base/error.h"
#include "platform/core/application.h"
#include "platform/core/component.h"
#include "platform/core/log.h"
#include "platform/core/random.h"
#include "platform/core/ref.h"
#include "platform/core/scene_object.h"
#include "platform/core/text.h"
#include "platform/core/time.h"
#include "platform/core/world.h"
#include "platform/sdk/desktop/detail/ad_views.h"
#include "platform/sdk/desktop/detail/event_log.h"
#include "platform/storage/files.h"
#include "platform/storage/json.h"
#include "platform/storage/storage_error.h"

namespace engine::sdk {

namespace {

using storage::JsonValue;

// Settings ---------------------------------------------------------------------------------------

float Share(const JsonValue& value, const std::string& key) {
    if (value.kind() != JsonValue::Kind::Integer && value.kind() != JsonValue::Kind::Number)
        throw Error(Quoted(key, 80, '\'') + " must be a number from 0 to 1");
    const double share = value.AsNumber();
    // Written as a negated range so that a NaN, which fails both comparisons, is refused too. The
    // test is made on the double: 1.00000001 is rejected here, although it would round to 1 as a
    // float.
    if (!(share >= 0.0 && share <= 1.0))
        throw Error(Quoted(key, 80, '\'') + " must be from 0 to 1, not " + storage::ToJson(value));
    return static_cast<float>(share);
}

// Zero is accepted: such a load has no time to wait for, though it still finishes no earlier than
// the next frame.
float Seconds(const JsonValue& value, const std::string& key) {
    // An hour is already far past any wait a tester means.
    constexpr double kLongest = 3600.0;
    if (value.kind() != JsonValue::Kind::Integer && value.kind() != JsonValue::Kind::Number)
        throw Error(Quoted(key, 80, '\'') + " must be a number of seconds");
    const double seconds = value.AsNumber();
    if (!(seconds >= 0.0 && seconds <= kLongest))
        throw Error(Quoted(key, 80, '\'') + " must be from 0 to 3600 seconds, not " +
                    storage::ToJson(value));
    return static_cast<float>(seconds);
}

// Changes only the fields whose keys appear, so the others keep the defaults already in `format`.
// `fillGiven` is set when the object names its own fill rate and is otherwise left alone; Parse
// uses it to decide where the shared rate applies.
void ReadFormat(const JsonValue& value, const std::string& name, AdNetworkSettings::Format& format,
                bool& fillGiven) {
    if (value.kind() != JsonValue::Kind::Object)
        throw Error(Quoted(name, 80, '\'') + " must be an object");
    for (const auto& [key, field] : value.AsObject()) {
        // The dotted path lets an error name the exact place, such as 'rewarded.latency' instead
        // of just 'latency'.
        const std::string path = name + "." + key;
        if (key == "fill_rate") {
            format.fillRate = Share(field, path);
            fillGiven = true;
        } else if (key == "latency") {
            format.latency = Seconds(field, path);
        } else if (key == "show_failure_rate") {
            format.showFailureRate = Share(field, path);
        } else {
            // An unknown key is an error, so a misspelt one ends up as a warning from Read instead
            // of quietly having no effect.
            throw Error("unknown key " + Quoted(path, 80, '\''));
        }
    }
}

// The network ----------------------------------------------------------------------------------

// Delivers the network's events in the world's frame.
class AdNetworkHost final : public Behaviour {
public:
    // Set by the network's Host as soon as the component is added; while it is empty, Update does
    // nothing.
    std::function<void()> pump;
    void Update() override {
        if (pump)
            pump();
    }
};

// The state of the one full-screen ad, from Open to Close. `rewarded` makes the reward go out
// once, although Play may see the finished countdown again in many later frames.
struct ShownAd {
    AdFormat format = AdFormat::Interstitial;
    std::string placement;
    float seconds = 0;    // its countdown
    float played = 0;     // seconds on screen, paused time not counted
    bool watches = true;  // the simulated viewer stays to the end
    bool rewarded = false;
    detail::AdView view;
};

// Must be owned by a shared_ptr, because the pump, click and close callbacks are built from
// weak_from_this and would otherwise do nothing. The jobs in `due_` capture a plain `this`; that
// holds because the queue belongs to the network and Pump runs while its caller keeps the network
// locked.
class DesktopAdNetwork final : public AdMediationSdk,
                               public std::enable_shared_from_this<DesktopAdNetwork> {
public:
    DesktopAdNetwork(std::shared_ptr<detail::EventLog> log, AdNetworkSettings settings,
                     AdViewer viewer, std::function<std::string()> advertiserId)
        : log_(std::move(log)),
          settings_(settings),
          viewer_(viewer),
          advertiserId_(std::move(advertiserId)) {
        // With "network" set to false the application as a whole is told that it is offline,
        // besides the loads here failing.
        Application::SetInternetReachable(settings_.network);
    }

    // An event has one handler: registering again replaces the earlier one, and an empty handler
    // silences the event, which Dispatch still logs.
    void On(AdEvent event, AdHandler handler) override {
        for (auto& [registered, existing] : handlers_) {
            if (registered == event) {
                existing = std::move(handler);
                return;
            }
        }
        handlers_.emplace_back(event, std::move(handler));
    }

    std::string AdvertiserId() override { return advertiserId_ ? advertiserId_() : std::string(); }
    void SetUserId(std::string_view userId) override {
        log_->Write("ads", "user", {{"id", JsonValue(userId)}});
    }
    void Start(std::string_view appKey) override {
        log_->Write("ads", "start", {{"appKey", JsonValue(appKey)}});
        // Load looks at this flag when the latency is over, not when the load is requested, so a
        // load begun shortly before Start can still succeed.
        started_ = true;
        Host();
        // Rewarded videos are fetched by the network itself from here on, while interstitials and
        // banners wait for their load calls.
        LoadRewardedVideo();
    }

    // An ad already in hand is announced again instead of being loaded twice. A request made
    // during a load adds nothing, since the event of the running load answers both.
    void LoadInterstitial() override {
        log_->Write("ads", "load", {{"format", JsonValue("interstitial")}});
        if (interstitialReady_) {
            Deliver({AdEvent::InterstitialReady, {}, {}, false});
            return;
        }
        if (interstitialLoading_)
            return;
        interstitialLoading_ = true;
        Load(settings_.interstitial, [this](std::optional<std::string> error) {
            // Both flags are settled before Dispatch, so a handler that shows the ad or starts
            // another load at once finds the right state.
            interstitialLoading_ = false;
            interstitialReady_ = !error;
            Dispatch({error ? AdEvent::InterstitialLoadFailed : AdEvent::InterstitialReady,
                      {},
                      error.value_or(""),
                      false});
        });
    }
    bool IsInterstitialReady() override { return interstitialReady_; }
    void ShowInterstitial(std::string_view placement) override {
        log_->Write("ads", "show",
                    {{"format", JsonValue("interstitial")}, {"placement", JsonValue(placement)}});
        // An owned copy, because the events built from it go out in a later frame, when the
        // caller's view may no longer be valid.
        const std::string place(placement);
        // A refusal at this point leaves a loaded ad in hand for a later try.
        if (const std::string why = WhyNoShow(interstitialReady_); !why.empty()) {
            Deliver({AdEvent::InterstitialShowFailed, place, why, false});
            return;
        }
        // Spent before the failure draw: an ad that fails to play is gone just like one that was
        // shown, and the game has to load another.
        interstitialReady_ = false;
        if (Draw(settings_.interstitial.showFailureRate)) {
            Deliver({AdEvent::InterstitialShowFailed, place, "the ad failed to play", false});
            return;
        }
        Open(AdFormat::Interstitial, place, kInterstitialSeconds, true);
        Deliver({AdEvent::InterstitialOpened, place, {}, false});
        Deliver({AdEvent::InterstitialShowSucceeded, place, {}, false});
    }

    bool IsRewardedVideoAvailable() override { return rewardedAvailable_; }
    void ShowRewardedVideo(std::string_view placement) override {
        log_->Write("ads", "show",
                    {{"format", JsonValue("rewarded")}, {"placement", JsonValue(placement)}});
        const std::string place(placement);
        if (const std::string why = WhyNoShow(rewardedAvailable_); !why.empty()) {
            Deliver({AdEvent::RewardedVideoShowFailed, place, why, false});
            return;
        }
        // The availability change is queued ahead of the outcome, so the game first hears that no
        // video is available and then that this one failed or opened. The next video is requested
        // after a failure here, or by Close.
        rewardedAvailable_ = false;
        Deliver({AdEvent::RewardedVideoAvailabilityChanged, {}, {}, false});
        if (Draw(settings_.rewarded.showFailureRate)) {
            Deliver({AdEvent::RewardedVideoShowFailed, place, "the video failed to play", false});
            LoadRewardedVideo();
            return;
        }
        // The draw is made for the simulated viewer alone; for a player `||` stops before it and
        // the random source is not used. With a completion of 0.25, about one simulated viewing in
        // four reaches the reward.
        const bool watches = viewer_ == AdViewer::Player || Draw(settings_.rewardedCompletion);
        Open(AdFormat::Rewarded, place, kRewardedSeconds, watches);
        Deliver({AdEvent::RewardedVideoOpened, place, {}, false});
        Deliver({AdEvent::RewardedVideoStarted, place, {}, false});
    }

    // Works like LoadInterstitial, except that showing the banner does not use it up:
    // `bannerReady_` stays set after one successful load, which serves all later displays.
    void LoadBanner() override {
        log_->Write("ads", "load", {{"format", JsonValue("banner")}});
        if (bannerReady_) {
            Deliver({AdEvent::BannerLoaded, {}, {}, false});
            return;
        }
        if (bannerLoading_)
            return;
        bannerLoading_ = true;
        Load(settings_.banner, [this](std::optional<std::string> error) {
            bannerLoading_ = false;
            bannerReady_ = !error;
            Dispatch({error ? AdEvent::BannerLoadFailed : AdEvent::BannerLoaded,
                      {},
                      error.value_or(""),
                      false});
        });
    }
    void DisplayBanner() override {
        log_->Write("ads", "display", {{"format", JsonValue("banner")}});
        if (!bannerReady_)
            throw Error("no banner has been loaded");
        // The view is built at the first display and then reused, since HideBanner only switches
        // it off. Without a world there is no host, and the view is built without a parent.
        if (!banner_) {
            AdNetworkHost* host = Host();
            banner_ = Ref<SceneObject>(
                &detail::BuildBannerView(host ? &host->transform() : nullptr,
                                         Reporting({AdEvent::BannerClicked, {}, {}, false})));
        }
        banner_->SetActive(true);
    }
    void HideBanner() override {
        log_->Write("ads", "hide", {{"format", JsonValue("banner")}});
        if (banner_)
            banner_->SetActive(false);
    }

    // Halts only the countdown of the ad on screen. Loads, retries and queued events follow real
    // time and carry on.
    void SetPaused(bool paused) override {
        log_->Write("ads", "pause", {{"paused", JsonValue(paused)}});
        paused_ = paused;
    }

private:
    // A job runs once both conditions hold. Queued in frame 10 without a delay, its time has
    // already come, but `afterFrame` is 10 and holds it back until frame 11.
    struct Due {
        double at = 0;                // unscaled seconds
        std::int64_t afterFrame = 0;  // not before the frame after this one
        std::function<void()> run;
    };

    // Shares of 0 and 1 are certain and take nothing from the random source.
    static bool Draw(float share) {
        if (share <= 0.0f)
            return false;
        if (share >= 1.0f)
            return true;
        return Random::value() < share;
    }

    static double Now() { return Time::realtimeAsDouble(); }

    // An empty text means that the ad may be shown. An ad on screen blocks both formats and is
    // reported ahead of a missing load.
    std::string WhyNoShow(bool loaded) const {
        if (shown_)
            return "another ad is on screen";
        if (!loaded)
            return "no ad has been loaded";
        return {};
    }

    // Asks for the host each time, because jobs run only through its pump. Without a world the job
    // still joins the queue and waits until a later call can create the host.
    void Later(double seconds, std::function<void()> run) {
        Host();
        due_.push_back({Now() + seconds, Time::frameCount(), std::move(run)});
    }

    // An event that a call of the game causes waits for a later frame; one of the network's own
    // timeline (a load that has taken its latency) goes out as it happens, already in a later
    // frame than the call that started it.
    void Deliver(AdEventInfo info) {
        Later(0.0, [this, info = std::move(info)] { Dispatch(info); });
    }

    void Dispatch(const AdEventInfo& info) {
        JsonValue::Object fields{{"event", JsonValue(ToString(info.event))}};
        if (!info.placement.empty())
            fields.emplace_back("placement", JsonValue(info.placement));
        if (!info.error.empty())
            fields.emplace_back("error", JsonValue(info.error));
        if (info.event == AdEvent::RewardedVideoAvailabilityChanged)
            fields.emplace_back("available", JsonValue(info.available));
        log_->Write("ads", "event", std::move(fields));
        for (const auto& [event, handler] : handlers_) {
            if (event == info.event && handler) {
                // A copy is called because the handler may itself call On, which could overwrite
                // the stored handler or reallocate the vector while it runs. Returning straight
                // afterwards keeps the loop from using the vector again.
                const AdHandler call = handler;
                call(info);
                return;
            }
        }
    }

    // A load takes its latency, then fills or not; without the network it always fails.
    void Load(const AdNetworkSettings::Format& format,
              std::function<void(std::optional<std::string> error)> done) {
        const float fill = format.fillRate;
        Later(format.latency, [this, fill, done = std::move(done)] {
            // The order matters: the fill rate is drawn only for a started and connected network,
            // so the other failures take nothing from the random source.
            if (!started_)
                done("the network has not been started");
            else if (!settings_.network)
                done("no network connection");
            else if (!Draw(fill))
                done("no fill");
            else
                done(std::nullopt);
        });
    }

    // Start, Close, a failed show and the retry timer can all end up here, and the flags turn
    // overlapping calls into no-ops. With a latency of 1 second and a fill rate of 0, attempts
    // begin about 11 seconds apart: 1 to fail and 10 to wait.
    void LoadRewardedVideo() {
        if (rewardedLoading_ || rewardedAvailable_)
            return;
        rewardedLoading_ = true;
        Load(settings_.rewarded, [this](std::optional<std::string> error) {
            rewardedLoading_ = false;
            if (error) {
                // The failure is only logged; the game gets no event for it, as the availability
                // it knows has not changed.
                log_->Write("ads", "load_failed",
                            {{"format", JsonValue("rewarded")}, {"error", JsonValue(*error)}});
                Later(kRewardedRetrySeconds, [this] { LoadRewardedVideo(); });
                return;
            }
            rewardedAvailable_ = true;
            Dispatch({AdEvent::RewardedVideoAvailabilityChanged, {}, {}, true});
        });
    }

    // Returns the component that drives Pump, creating it in the current world if needed, or null
    // without a world. It cannot be used in the constructor, where weak_from_this has no owner
    // yet. The object must survive scene loads, or queued events and the countdown would stop with
    // the scene.
    AdNetworkHost* Host() {
        if (AdNetworkHost* host = host_.get())
            return host;
        World* world = World::CurrentOrNull();
        if (world == nullptr)
            return nullptr;
        SceneObject& object = world->CreateObject("AdNetwork");
        world->DontDestroyOnLoad(object);
        AdNetworkHost& host = object.AddComponent<AdNetworkHost>();
        // The weak reference keeps the world's object from holding the network alive. Locking it
        // for the length of Pump means that a handler may drop the last other reference without
        // destroying the network under its own call.
        host.pump = [network = weak_from_this()] {
            if (auto live = network.lock())
                live->Pump();
        };
        host_ = Ref<AdNetworkHost>(&host);
        return &host;
    }

    void Pump() {
        const double now = Now();
        const std::int64_t frame = Time::frameCount();
        // Due jobs are moved out before any of them runs, because a job may call Later and grow
        // `due_`, which would invalidate the iterator. They run in the order they were queued, not
        // by due time, so events queued together keep their sequence.
        std::vector<Due> ready;
        for (auto it = due_.begin(); it != due_.end();) {
            if (it->at <= now && it->afterFrame < frame) {
                ready.push_back(std::move(*it));
                it = due_.erase(it);
            } else {
                ++it;
            }
        }
        for (Due& item : ready)
            item.run();
        // Comes after the jobs, so an ad that a handler has just opened takes the first step of
        // its countdown in this same frame.
        Play();
    }

    // The ad on screen: its countdown, its reward, and the simulated viewer closing it.
    void Play() {
        if (!shown_)
            return;
        if (!paused_)
            shown_->played += Time::unscaledDeltaTime();
        const float left = shown_->seconds - shown_->played;
        const bool isRewarded = shown_->format == AdFormat::Rewarded;
        // Queues the reward once, when a viewer who stays reaches the end. Both events enter the
        // queue before the closing event that Close may add below, so the game hears of the reward
        // first.
        if (isRewarded && !shown_->rewarded && shown_->watches && left <= 0.0f) {
            shown_->rewarded = true;
            Deliver({AdEvent::RewardedVideoEnded, shown_->placement, {}, false});
            Deliver({AdEvent::RewardedVideoRewarded, shown_->placement, {}, false});
        }
        ShowCountdown(*shown_);
        if (viewer_ != AdViewer::Simulated)
            return;
        // At 6 seconds, a rewarded video closes after 6 if watched and after 3 if not.
        // Interstitials are opened with `watches` true and so run their full time.
        const bool leaves = shown_->watches ? left <= 0.0f : shown_->played >= shown_->seconds / 2;
        if (leaves)
            Close();
    }

    static void ShowCountdown(const ShownAd& ad) {
        const float left = ad.seconds - ad.played;
        // Rounded up so that the number stays above 0 while time remains: 5.2 seconds left reads
        // as 6. The max stops an overrun from showing a negative number.
        const std::string whole = std::to_string(static_cast<int>(std::ceil(std::max(left, 0.0f))));
        std::string text;
        if (ad.format == AdFormat::Rewarded)
            text = ad.rewarded ? "Reward earned" : "Reward in " + whole;
        else
            text = left > 0.0f ? "Ends in " + whole : "Ad over";
        ad.view.Show(text, ad.seconds > 0.0f ? ad.played / ad.seconds : 1.0f);
    }

    // Callers must have checked WhyNoShow first, since `emplace` would discard an ad on screen
    // without its closing event or the removal of its view.
    void Open(AdFormat format, std::string placement, float seconds, bool watches) {
        shown_.emplace();
        shown_->format = format;
        shown_->placement = std::move(placement);
        shown_->seconds = seconds;
        shown_->watches = watches;
        if (AdNetworkHost* host = Host()) {
            const AdEvent click = format == AdFormat::Rewarded ? AdEvent::RewardedVideoClicked
                                                               : AdEvent::InterstitialClicked;
            shown_->view = detail::BuildAdView(host->transform(), format, shown_->placement,
                                               Reporting({click, shown_->placement, {}, false}),
                                               [network = weak_from_this()] {
                                                   if (auto live = network.lock())
                                                       live->Close();
                                               });
        }
        ShowCountdown(*shown_);
    }

    // Reached from Play for the simulated viewer and from the view's close button; with nothing
    // shown it does nothing. A rewarded video closed early earns no reward simply because Play has
    // not queued one.
    void Close() {
        if (!shown_)
            return;
        // Taken out of the slot first, so the network already counts as free while the placement
        // and the view are still needed below.
        ShownAd ad = std::move(*shown_);
        shown_.reset();
        log_->Write(
            "ads", "close",
            {{"format", JsonValue(ToString(ad.format))}, {"placement", JsonValue(ad.placement)}});
        if (SceneObject* view = ad.view.root.get())
            World::Current().Destroy(*view);
        if (ad.format == AdFormat::Interstitial) {
            Deliver({AdEvent::InterstitialClosed, ad.placement, {}, false});
            return;
        }
        Deliver({AdEvent::RewardedVideoClosed, ad.placement, {}, false});
        LoadRewardedVideo();
    }

    // A click's handler: the press is logged and the network reports it.
    std::function<void()> Reporting(AdEventInfo click) {
        // Holds the network weakly, so a press on a view that has outlived it does nothing.
        return [network = weak_from_this(), click = std::move(click)] {
            if (auto live = network.lock()) {
                live->log_->Write("ads", "click", {{"event", JsonValue(ToString(click.event))}});
                live->Deliver(click);
            }
        };
    }

    std::shared_ptr<detail::EventLog> log_;
    AdNetworkSettings settings_;
    AdViewer viewer_;
    std::function<std::string()> advertiserId_;
    std::vector<std::pair<AdEvent, AdHandler>> handlers_;
    std::vector<Due> due_;
    Ref<AdNetworkHost> host_;
    bool started_ = false;
    bool paused_ = false;
    bool interstitialLoading_ = false;
    bool interstitialReady_ = false;
    bool rewardedLoading_ = false;
    bool rewardedAvailable_ = false;
    bool bannerLoading_ = false;
    bool bannerReady_ = false;
    std::optional<ShownAd> shown_;
    Ref<SceneObject> banner_;
};

}  // namespace

AdNetworkSettings AdNetworkSettings::Parse(std::string_view text) {
    AdNetworkSettings settings;
    JsonValue document;
    try {
        document = storage::ParseJson(text);
    } catch (const storage::JsonError& error) {
        throw Error(std::string("not JSON (") + error.what() + ")");
    }
    if (document.kind() != JsonValue::Kind::Object)
        throw Error("not a JSON object");
    // The shared rate is held back until all keys are read, because it may stand before or after
    // the format objects. {"fill_rate": 0.5, "banner": {"fill_rate": 1}} gives 0.5, 0.5 and 1 in
    // either order. The flags are needed to tell an explicit 1 from the default 1.
    std::optional<float> fill;
    bool interstitialFill = false;
    bool rewardedFill = false;
    bool bannerFill = false;
    for (const auto& [key, value] : document.AsObject()) {
        if (key == "fill_rate") {
            fill = Share(value, key);
        } else if (key == "interstitial") {
            ReadFormat(value, key, settings.interstitial, interstitialFill);
        } else if (key == "rewarded") {
            ReadFormat(value, key, settings.rewarded, rewardedFill);
        } else if (key == "banner") {
            ReadFormat(value, key, settings.banner, bannerFill);
        } else if (key == "rewarded_completion") {
            settings.rewardedCompletion = Share(value, key);
        } else if (key == "network") {
            if (value.kind() != JsonValue::Kind::Bool)
                throw Error("'network' must be true or false");
            settings.network = value.AsBool();
        } else {
            throw Error("unknown key " + Quoted(key, 80, '\''));
        }
    }
    if (fill) {
        if (!interstitialFill)
            settings.interstitial.fillRate = *fill;
        if (!rewardedFill)
            settings.rewarded.fillRate = *fill;
        if (!bannerFill)
            settings.banner.fillRate = *fill;
    }
    return settings;
}

AdNetworkSettings AdNetworkSettings::Read(const std::filesystem::path& file) {
    if (file.empty())
        return {};
    try {
        const std::optional<std::string> text =
            storage::ReadTextFileIfExists(file, kSettingsFileLimit);
        if (!text)
            return {};
        // Parse throws instead of returning partial settings, so one bad value puts the whole file
        // back to the defaults.
        return Parse(*text);
    } catch (const storage::StorageError& error) {
        // Its message names the file already.
        Log::Warning(std::string(error.what()) + "; the ad network keeps its defaults");
        return {};
    } catch (const std::exception& error) {
        Log::Warning(file.string() + ": " + error.what() + "; the ad network keeps its defaults");
        return {};
    }
}

std::shared_ptr<AdMediationSdk> CreateDesktopAdNetwork(std::shared_ptr<detail::EventLog> log,
                                                       const std::filesystem::path& settingsFile,
                                                       AdViewer viewer,
                                                       std::function<std::string()> advertiserId) {
    // The settings are read once, here; a later change to the file takes effect only in a newly
    // created network.
    return std::make_shared<DesktopAdNetwork>(std::move(log), AdNetworkSettings::Read(settingsFile),
                                              viewer, std::move(advertiserId));
}

}  // namespace engine::sdk
