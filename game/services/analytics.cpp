/*
 * Turns game and advertising events into calls to the analytics services. Design events go out at
 * once, while backend events pass through SendOrQueue, which sends them if the backend is ready
 * and otherwise keeps them for Update to deliver. Some advertising events also go to attribution,
 * which applies its own readiness test. The queue and its warning flag are static, so events can
 * be logged without an instance, but the waiting ones leave only when Update runs.
 */
#include "game/services/analytics.h"

#include <exception>

#include "platform/core/log.h"
#include "platform/sdk/sdk.h"

#include "game/frame/analytics_readiness.h"
#include "game/services/attribution.h"
#include "game/services/build_settings.h"

namespace Corvane {

namespace {

using engine::sdk::AdAction;
using engine::sdk::AdType;

constexpr std::string_view kPlace = "place";

// Adds the SDK name, so the log methods give only the action, the type and the placement.
void AdEvent(AdAction action, AdType type, std::string_view placement) {
    engine::sdk::Design().AdEvent(action, type, kAdSdkName, placement);
}

}  // namespace

std::deque<Analytics::PendingEvent> Analytics::pendingEvents_;
bool Analytics::warnedFull_ = false;

static const engine::StaticReset resetAnalytics([] { Analytics::ResetQueue(); });

void Analytics::ResetQueue() {
    pendingEvents_.clear();
    // Cleared with the queue, so the next overflow warns again.
    warnedFull_ = false;
}

void Analytics::LogEvent(std::string_view eventName) {
    LogBackendEvent(eventName);
    engine::sdk::Design().DesignEvent(eventName);
}

// The parameter reaches the backend only; the design service receives the bare event name.
void Analytics::LogEvent(std::string_view eventName, std::string_view paramName,
                         std::string_view paramValue) {
    LogBackendEvent(eventName, paramName, paramValue);
    engine::sdk::Design().DesignEvent(eventName);
}

void Analytics::LogEvent(std::string_view eventName, std::string_view param1Name,
                         std::string_view param1Value, std::string_view param2Name,
                         std::string_view param2Value) {
    LogBackendEvent(eventName, param1Name, param1Value, param2Name, param2Value);
    engine::sdk::Design().DesignEvent(eventName);
}

void Analytics::LogBackendEvent(std::string_view eventName) {
    SendOrQueue(eventName, std::nullopt);
}

void Analytics::LogBackendEvent(std::string_view eventName, std::string_view paramName,
                                std::string_view paramValue) {
    // The views are copied into strings, because the event may wait in the queue long after the
    // caller's text is gone.
    SendOrQueue(eventName, ParameterList{{std::string(paramName), std::string(paramValue)}});
}

void Analytics::LogBackendEvent(std::string_view eventName, std::string_view param1Name,
                                std::string_view param1Value, std::string_view param2Name,
                                std::string_view param2Value) {
    SendOrQueue(eventName, ParameterList{{std::string(param1Name), std::string(param1Value)},
                                         {std::string(param2Name), std::string(param2Value)}});
}

void Analytics::SendOrQueue(std::string_view eventName, std::optional<ParameterList> parameters) {
    if (AnalyticsReadiness::ok()) {
        Send(std::string(eventName), parameters);
        return;
    }
    // The oldest event makes room before the new one is added: with 1000 waiting, the 1001st
    // leaves the queue at 1000. The warning appears once until ResetQueue, not for each dropped
    // event.
    if (pendingEvents_.size() >= kPendingLimit) {
        if (!warnedFull_) {
            warnedFull_ = true;
            engine::Log::Warning("analytics backend not ready: dropping the oldest waiting events");
        }
        pendingEvents_.pop_front();
    }
    pendingEvents_.emplace_back(std::string(eventName), std::move(parameters));
}

// A standard exception from the backend is logged and goes no further, so it interrupts neither
// the code that logged the event nor the loop in Update. An event without parameters is sent with
// an empty list.
void Analytics::Send(const std::string& eventName, const std::optional<ParameterList>& parameters) {
    try {
        engine::sdk::Analytics().LogEvent(eventName, parameters.value_or(ParameterList{}));
    } catch (const std::exception& error) {
        engine::Log::Error(std::string("[Analytics] backend analytics exception: ") + error.what());
    }
}

// Empties the whole queue, oldest first, in the first update that finds the backend ready.
// SendOrQueue does not look at the queue once the backend is ready, so an event logged just before
// that update arrives ahead of the waiting ones.
void Analytics::Update() {
    if (!AnalyticsReadiness::ok())
        return;
    while (!pendingEvents_.empty()) {
        // Copied because pop_front destroys the original. Removing the event before it is sent
        // means that a failed send is not repeated.
        const PendingEvent event = pendingEvents_.front();
        pendingEvents_.pop_front();
        Send(event.Name, event.Parameters);
    }
}

// Called when the network confirms the show, so attribution counts ads that started rather than
// requests.
void Analytics::LogInterstitialShownEvent(std::string_view placement) {
    AdEvent(AdAction::Show, AdType::Interstitial, placement);
    LogBackendEvent("ad_fs_shown", kPlace, placement);
    Attribution::TrackEvent(Attribution::FsShown());
}

// Covers both a request that finds no ad loaded and a show that fails. The placement goes to the
// design service only.
void Analytics::LogInterstitialFailedEvent(std::string_view placement) {
    AdEvent(AdAction::FailedShow, AdType::Interstitial, placement);
    LogBackendEvent("ad_fs_failed");
}

void Analytics::LogInterstitialClickedEvent(std::string_view placement) {
    AdEvent(AdAction::Clicked, AdType::Interstitial, placement);
    LogBackendEvent("ad_fs_clicked", kPlace, placement);
}

void Analytics::LogRewardedVideoShownEvent(std::string_view placement) {
    AdEvent(AdAction::Show, AdType::RewardedVideo, placement);
    LogBackendEvent("ad_rw_shown", kPlace, placement);
    Attribution::TrackEvent(Attribution::RwShown());
}

// Logged when a request has passed the ready check and before the video opens, so clicks can
// outnumber shown videos.
void Analytics::LogRewardVideoClickedEvent(std::string_view placement) {
    AdEvent(AdAction::Clicked, AdType::RewardedVideo, placement);
    LogBackendEvent("ad_rw_clicked", kPlace, placement);
    Attribution::TrackEvent(Attribution::RwClicked());
}

// Logged when a watched video closes, so one closed early is left out.
void Analytics::LogRewardVideoWatchedEvent(std::string_view placement) {
    AdEvent(AdAction::RewardReceived, AdType::RewardedVideo, placement);
    LogBackendEvent("ad_rw_watched", kPlace, placement);
    Attribution::TrackEvent(Attribution::RwWatched());
}

// Failures go to the two analytics services; attribution is not told of them.
void Analytics::LogRewardedVideoFailedEvent(std::string_view placement) {
    AdEvent(AdAction::FailedShow, AdType::RewardedVideo, placement);
    LogBackendEvent("ad_rw_failed", kPlace, placement);
}

// Banner events have no placement to report, so the backend receives the name alone.
void Analytics::LogBannerShownedEvent() {
    AdEvent(AdAction::Show, AdType::Banner, "");
    LogBackendEvent("ad_bn_shown");
}

void Analytics::LogBannerClickedEvent() {
    AdEvent(AdAction::Clicked, AdType::Banner, "");
    LogBackendEvent("ad_bn_clicked");
}

void Analytics::LogBannerFailedEvent() {
    AdEvent(AdAction::FailedShow, AdType::Banner, "");
    LogBackendEvent("ad_bn_failed");
}

}  // namespace Corvane
