/*
 * Puts a wrapper with the same interface around each outside service and the device: a call that
 * is to be reported becomes an event in the static EventStream, and every call goes on to the
 * wrapped object. The ad network's answers come back the other way, through handlers that report
 * before they call the game's own. EventPrinter subscribes to that stream and writes its events
 * out, so wrappers and printer meet only there. The wrappers must be in place before the game
 * takes its services, since a call made on the inner object directly leaves no line.
 */
#include "app/noughts/setup/event_output.h"

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace noughts {

namespace {

using Corvane::EventStream;
using engine::sdk::Parameters;

// "level=3 place=menu"
std::string Flatten(const Parameters& parameters) {
    // Pairs keep the iteration order of `parameters`, and no pairs give an empty text. Nothing is
    // escaped, so a value that holds a space or an equals sign cannot be split back out with
    // certainty.
    std::string text;
    for (const auto& [name, value] : parameters) {
        // The space goes in front of every pair but the first: "level=3" is added to an empty text
        // without one, then " place=menu" follows.
        if (!text.empty())
            text += ' ';
        text += name + "=" + value;
    }
    return text;
}

// Of the four calls only LogEvent leaves a line; the others pass straight through. The shared
// pointer keeps the wrapped backend alive as long as this one.
class ReportingAnalytics final : public engine::sdk::AnalyticsBackend {
public:
    explicit ReportingAnalytics(std::shared_ptr<AnalyticsBackend> inner)
        : inner_(std::move(inner)) {}
    void CheckDependencies(std::function<void(std::string status)> done) override {
        inner_->CheckDependencies(std::move(done));
    }
    void SetCollectionEnabled(bool enabled) override { inner_->SetCollectionEnabled(enabled); }
    void LogEvent(std::string_view name, const Parameters& parameters) override {
        // Emitted before the backend is called, so the line stands ahead of anything the backend's
        // own work puts in the stream.
        EventStream::Emit(
            Corvane::events::kAnalyticsEvent,
            {{"service", "analytics"}, {"name", name}, {"parameters", Flatten(parameters)}});
        inner_->LogEvent(name, parameters);
    }
    void SetUserId(std::string_view userId) override { inner_->SetUserId(userId); }

private:
    std::shared_ptr<AnalyticsBackend> inner_;
};

class ReportingDesign final : public engine::sdk::DesignAnalytics {
public:
    explicit ReportingDesign(std::shared_ptr<DesignAnalytics> inner) : inner_(std::move(inner)) {}
    void Initialize() override { inner_->Initialize(); }
    void DesignEvent(std::string_view name) override {
        EventStream::Emit(Corvane::events::kAnalyticsEvent,
                          {{"service", "design"}, {"name", name}});
        inner_->DesignEvent(name);
    }
    void AdEvent(engine::sdk::AdAction action, engine::sdk::AdType type, std::string_view sdkName,
                 std::string_view placement) override {
        // The fixed name "ad" tells these lines from plain design events, whose name is the
        // event's own. `sdkName` goes on to the wrapped service but is not part of the line.
        EventStream::Emit(Corvane::events::kAnalyticsEvent,
                          {{"service", "design"},
                           {"name", "ad"},
                           {"action", engine::sdk::ToString(action)},
                           {"type", engine::sdk::ToString(type)},
                           {"placement", placement}});
        inner_->AdEvent(action, type, sdkName, placement);
    }
    std::string GetRemoteConfigValue(std::string_view key, std::string_view fallback) override {
        return inner_->GetRemoteConfigValue(key, fallback);
    }

private:
    std::shared_ptr<DesignAnalytics> inner_;
};

class ReportingAttribution final : public engine::sdk::AttributionSdk {
public:
    explicit ReportingAttribution(std::shared_ptr<AttributionSdk> inner)
        : inner_(std::move(inner)) {}
    void Start(const engine::sdk::AttributionConfig& config) override { inner_->Start(config); }
    void TrackEvent(std::string_view token, const Parameters& callbackParameters) override {
        // The token stands in the name field. The parameters field is there even when there are
        // none, with an empty text.
        EventStream::Emit(Corvane::events::kAnalyticsEvent,
                          {{"service", "attribution"},
                           {"name", token},
                           {"parameters", Flatten(callbackParameters)}});
        inner_->TrackEvent(token, callbackParameters);
    }
    void RequestAdvertisingId(std::function<void(std::string id)> done) override {
        inner_->RequestAdvertisingId(std::move(done));
    }

private:
    std::shared_ptr<AttributionSdk> inner_;
};

class ReportingDevice final : public engine::bridge::Device {
public:
    explicit ReportingDevice(std::shared_ptr<Device> inner) : inner_(std::move(inner)) {}
    void Vibrate(int milliseconds, int amplitude) override {
        // The line records what the game asked for, with the values as given, whatever the wrapped
        // device then does with them.
        EventStream::Emit(Corvane::events::kVibrate,
                          {{"duration_ms", milliseconds}, {"amplitude", amplitude}});
        inner_->Vibrate(milliseconds, amplitude);
    }
    void ShowToast(std::string_view text, engine::bridge::ToastLength length) override {
        EventStream::Emit(Corvane::events::kToast, {{"text", text}});
        inner_->ShowToast(text, length);
    }
    bool CanLaunch(std::string_view applicationId) override {
        return inner_->CanLaunch(applicationId);
    }
    int SdkLevel() override { return inner_->SdkLevel(); }

private:
    std::shared_ptr<Device> inner_;
};

// The ad network's answers as the stream shows them: loaded, shown, closed, failed and rewarded,
// each with its format and placement. The network's other events (a video started or ended, an
// interstitial opened, clicks) change nothing that a run's reader follows.
std::optional<Corvane::EventName> StreamName(const engine::sdk::AdEventInfo& info) {
    using engine::sdk::AdEvent;
    namespace events = Corvane::events;
    // No value means no line in the stream; the game's handler is still called for such an event.
    switch (info.event) {
        case AdEvent::InterstitialReady:
        case AdEvent::BannerLoaded:
            return events::kAdLoaded;
        case AdEvent::RewardedVideoAvailabilityChanged:
            // The same event tells of a video becoming available and of it going away, so the flag
            // decides: true is reported as loaded, false is not reported.
            if (info.available)
                return events::kAdLoaded;
            return std::nullopt;
        case AdEvent::InterstitialShowSucceeded:
        case AdEvent::RewardedVideoOpened:
            return events::kAdShown;
        case AdEvent::InterstitialClosed:
        case AdEvent::RewardedVideoClosed:
            return events::kAdClosed;
        case AdEvent::InterstitialLoadFailed:
        case AdEvent::InterstitialShowFailed:
        case AdEvent::RewardedVideoShowFailed:
        case AdEvent::BannerLoadFailed:
            return events::kAdFailed;
        case AdEvent::RewardedVideoRewarded:
            return events::kAdReward;
        default:
            return std::nullopt;
    }
}

// The error field is added only when there is a text for it, so a line without one has just format
// and placement, and a failure that explains itself has a third field.
void ReportAd(Corvane::EventName name, engine::sdk::AdFormat format, std::string_view placement,
              std::string_view error = {}) {
    std::vector<Corvane::EventField> fields{{"format", engine::sdk::ToString(format)},
                                            {"placement", placement}};
    if (!error.empty())
        fields.emplace_back("error", error);
    EventStream::Emit(name, std::move(fields));
}

// Requests to load or show go through unreported; what the stream shows is the network's answer to
// them, caught in On. DisplayBanner is the exception and reports by itself.
class ReportingAds final : public engine::sdk::AdMediationSdk {
public:
    explicit ReportingAds(std::shared_ptr<AdMediationSdk> inner) : inner_(std::move(inner)) {}
    void On(engine::sdk::AdEvent event, engine::sdk::AdHandler handler) override {
        // The report rides on the registered handler, so an event that nobody registers for leaves
        // no line. The lambda captures the handler but not this wrapper, so it stays valid if the
        // network outlives the wrapper.
        inner_->On(event, [handler = std::move(handler)](const engine::sdk::AdEventInfo& info) {
            if (const auto name = StreamName(info))
                ReportAd(*name, engine::sdk::FormatOf(info.event), info.placement, info.error);
            // An empty handler is allowed: the event is then reported and goes no further.
            if (handler)
                handler(info);
        });
    }
    std::string AdvertiserId() override { return inner_->AdvertiserId(); }
    void SetUserId(std::string_view userId) override { inner_->SetUserId(userId); }
    void Start(std::string_view appKey) override { inner_->Start(appKey); }
    void LoadInterstitial() override { inner_->LoadInterstitial(); }
    bool IsInterstitialReady() override { return inner_->IsInterstitialReady(); }
    void ShowInterstitial(std::string_view placement) override {
        inner_->ShowInterstitial(placement);
    }
    bool IsRewardedVideoAvailable() override { return inner_->IsRewardedVideoAvailable(); }
    void ShowRewardedVideo(std::string_view placement) override {
        inner_->ShowRewardedVideo(placement);
    }
    void LoadBanner() override { inner_->LoadBanner(); }
    // The network reports no banner on screen of its own; the display that worked is it.
    void DisplayBanner() override {
        // The network is called first here, the reverse of the other reporting calls, so an
        // exception from it leaves no line. The placement is empty because the call is given none.
        inner_->DisplayBanner();
        ReportAd(Corvane::events::kAdShown, engine::sdk::AdFormat::Banner, "");
    }
    void HideBanner() override { inner_->HideBanner(); }
    void SetPaused(bool paused) override { inner_->SetPaused(paused); }

private:
    std::shared_ptr<AdMediationSdk> inner_;
};

}  // namespace

// The subscription holds `out` by reference, so the stream passed in must outlive the printer. The
// id is kept because it is the only handle for ending the subscription.
EventPrinter::EventPrinter(std::ostream& out)
    : id_(EventStream::Subscribe([&out](const Corvane::FrameEvent& event) {
          out << EventStream::ToJson(event) << '\n' << std::flush;
      })) {}

EventPrinter::~EventPrinter() {
    // Without this the event stream would keep calling a lambda whose `out` may be gone.
    EventStream::Unsubscribe(id_);
}

// A service that is null stays null, so a test for its presence gives the same answer as before; a
// wrapper around null would fail at its first forwarded call. Each pointer is moved into its
// wrapper, which then takes its place. Passing an already wrapped set through again would report
// each event twice.
engine::sdk::Services ReportingEvents(engine::sdk::Services services) {
    if (services.analytics)
        services.analytics = std::make_shared<ReportingAnalytics>(std::move(services.analytics));
    if (services.design)
        services.design = std::make_shared<ReportingDesign>(std::move(services.design));
    if (services.attribution)
        services.attribution =
            std::make_shared<ReportingAttribution>(std::move(services.attribution));
    // To be done before the game registers its ad handlers, since only those that pass through the
    // wrapper's On are reported.
    if (services.ads)
        services.ads = std::make_shared<ReportingAds>(std::move(services.ads));
    return services;
}

// The device is wrapped without a null test, so the caller must pass a real one.
std::shared_ptr<engine::bridge::Device> ReportingEvents(
    std::shared_ptr<engine::bridge::Device> device) {
    return std::make_shared<ReportingDevice>(std::move(device));
}

}  // namespace noughts
