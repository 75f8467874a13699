/*
 * Recording doubles of the services: most calls become a line in the object's own CallLog, and
 * public fields set by a test decide the answers and failures. Availability questions and remote
 * text lookups add no line. Only the analytics dependency check uses a second thread; other
 * callbacks run on the caller's thread. The ad double raises no events by itself: handlers stored
 * by On run when Fire is called.
 */
#include "platform/sdk/null/null_sdk.h"

#include "platform/base/error.h"

namespace engine::sdk {

// The lock lets one thread add lines while another reads or clears them.
void CallLog::Add(std::string line) {
    std::lock_guard guard(mutex_);
    lines_.push_back(std::move(line));
}

// Returns a copy made under the lock; a reference would let the caller read the vector while
// another thread grows it.
std::vector<std::string> CallLog::lines() const {
    std::lock_guard guard(mutex_);
    return lines_;
}

void CallLog::Clear() {
    std::lock_guard guard(mutex_);
    lines_.clear();
}

// Parameters keep their given order: "track", "abc" and {a=1, b=2} give "track abc a=1 b=2".
// Without parameters nothing follows the name.
std::string FormatCall(std::string_view what, std::string_view name, const Parameters& parameters) {
    std::string line = std::string(what) + " " + std::string(name);
    for (const auto& [key, value] : parameters)
        line += " " + key + "=" + value;
    return line;
}

NullAnalyticsBackend::NullAnalyticsBackend(std::optional<std::string> status)
    : status_(std::move(status)) {}

// Destroying a std::thread that is still joinable ends the program, so the check must be joined
// first.
NullAnalyticsBackend::~NullAnalyticsBackend() {
    JoinCheck();
}

// The call is logged even when no status is set; `done` is then dropped and never runs. Otherwise
// it runs on the worker thread with its own copy of the status.
void NullAnalyticsBackend::CheckDependencies(std::function<void(std::string status)> done) {
    calls.Add("check");
    if (!status_)
        return;
    // Assigning over a joinable std::thread would terminate the program, so a second check first
    // waits for the earlier answer to finish.
    JoinCheck();
    check_ = std::thread([done = std::move(done), status = *status_] { done(status); });
}

// Does nothing before the first check or after an earlier join. It must not be called from inside
// `done`, where the thread would wait for itself.
void NullAnalyticsBackend::JoinCheck() {
    if (check_.joinable())
        check_.join();
}

void NullAnalyticsBackend::SetCollectionEnabled(bool enabled) {
    calls.Add(enabled ? "collection on" : "collection off");
}

void NullAnalyticsBackend::LogEvent(std::string_view name, const Parameters& parameters) {
    // Thrown before the line is added, so a refused event leaves no trace in the log.
    if (name == failing_)
        throw Error("refused " + std::string(name));
    calls.Add(FormatCall("event", name, parameters));
}

void NullAnalyticsBackend::SetUserId(std::string_view userId) {
    calls.Add("user " + std::string(userId));
}

void NullDesignAnalytics::Initialize() {
    calls.Add("initialize");
}

void NullDesignAnalytics::DesignEvent(std::string_view name) {
    calls.Add("design " + std::string(name));
}

void NullDesignAnalytics::AdEvent(AdAction action, AdType type, std::string_view sdkName,
                                  std::string_view placement) {
    calls.Add("ad " + std::string(ToString(action)) + " " + std::string(ToString(type)) + " " +
              std::string(sdkName) + " [" + std::string(placement) + "]");
}

std::string NullDesignAnalytics::GetRemoteConfigValue(std::string_view key,
                                                      std::string_view fallback) {
    // With duplicate keys the first entry wins.
    for (const auto& [name, text] : remote) {
        if (name == key)
            return text;
    }
    return std::string(fallback);
}

// Keeps the whole configuration, including its attributionChanged callback, while the log line
// holds only the token.
void NullAttributionSdk::Start(const AttributionConfig& config) {
    started = config;
    calls.Add("start " + config.appToken);
}

void NullAttributionSdk::TrackEvent(std::string_view token, const Parameters& callbackParameters) {
    calls.Add(FormatCall("track", token, callbackParameters));
}

// Answers before returning, so whatever `done` uses must be ready when the request is made.
void NullAttributionSdk::RequestAdvertisingId(std::function<void(std::string id)> done) {
    calls.Add("advertising id");
    done(advertisingId);
}

// A repeated registration swaps the handler in place and adds nothing to registered_, yet every
// call is logged.
void NullAdMediationSdk::On(AdEvent event, AdHandler handler) {
    calls.Add("on " + std::string(ToString(event)));
    for (auto& [registeredEvent, registeredHandler] : handlers_) {
        if (registeredEvent == event) {
            registeredHandler = std::move(handler);
            return;
        }
    }
    handlers_.emplace_back(event, std::move(handler));
    registered_.push_back(event);
}

std::string NullAdMediationSdk::AdvertiserId() {
    calls.Add("advertiser id");
    return advertiserId;
}

void NullAdMediationSdk::SetUserId(std::string_view userId) {
    calls.Add("user " + std::string(userId));
}

void NullAdMediationSdk::Start(std::string_view appKey) {
    calls.Add("start " + std::string(appKey));
}

void NullAdMediationSdk::LoadInterstitial() {
    calls.Add("load interstitial");
}

void NullAdMediationSdk::ShowInterstitial(std::string_view placement) {
    // Logged before the throw, so a refused show still appears in the log.
    calls.Add("show interstitial " + std::string(placement));
    if (showsThrow)
        throw Error("interstitial show refused");
}

bool NullAdMediationSdk::IsRewardedVideoAvailable() {
    // With the counter at 2 and a video available, two questions answer true (2 to 1 to 0); the
    // third finds 0, clears the flag and answers false from then on. The counter can't make a
    // video available if the flag is already false.
    if (rewardedVideoAnswers) {
        if (*rewardedVideoAnswers <= 0)
            rewardedVideoAvailable = false;
        else
            --*rewardedVideoAnswers;
    }
    return rewardedVideoAvailable;
}

void NullAdMediationSdk::ShowRewardedVideo(std::string_view placement) {
    calls.Add("show rewarded " + std::string(placement));
    if (showsThrow)
        throw Error("rewarded video show refused");
}

void NullAdMediationSdk::LoadBanner() {
    calls.Add("load banner");
}

void NullAdMediationSdk::DisplayBanner() {
    calls.Add("display banner");
    if (showsThrow)
        throw Error("banner display refused");
}

void NullAdMediationSdk::HideBanner() {
    calls.Add("hide banner");
    if (showsThrow)
        throw Error("banner hide refused");
}

void NullAdMediationSdk::SetPaused(bool paused) {
    calls.Add(paused ? "pause" : "resume");
}

void NullAdMediationSdk::Fire(const AdEventInfo& info) {
    for (const auto& [event, handler] : handlers_) {
        if (event == info.event && handler) {
            // A copy: the handler may register again while it runs.
            const AdHandler call = handler;
            call(info);
            // Leaving at once matters: the handler may have called On and grown handlers_, which
            // would invalidate this loop's iterators.
            return;
        }
    }
}

void NullSocialSdk::Initialize() {
    calls.Add("initialize");
}

}  // namespace engine::sdk
