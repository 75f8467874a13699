/*
 * Holds the program's single set of services and turns the interface's enums into fixed lower-case
 * texts. Install replaces the set, and each accessor reaches it through Current, which first fills
 * empty slots with null twins, so the accessors never dereference an empty pointer. The texts are
 * views of string literals and stay valid for the whole run.
 */
#include "platform/sdk/sdk.h"

#include "platform/core/statics.h"
#include "platform/sdk/null/null_sdk.h"

namespace engine::sdk {

namespace {

// A function-local static is built on first use, so it doesn't depend on the initialisation order
// of other source files.
Services& Installed() {
    static Services services;
    return services;
}

// Touches only empty slots, so a twin once created keeps its recorded calls across later accesses.
void FillNulls(Services& services) {
    if (!services.analytics)
        services.analytics = std::make_shared<NullAnalyticsBackend>();
    if (!services.design)
        services.design = std::make_shared<NullDesignAnalytics>();
    if (!services.attribution)
        services.attribution = std::make_shared<NullAttributionSdk>();
    if (!services.social)
        services.social = std::make_shared<NullSocialSdk>();
    if (!services.ads)
        services.ads = std::make_shared<NullAdMediationSdk>();
}

// The reset is registered once, on the first call, and merely empties the slots. FillNulls
// therefore has to run on every call: the first access after a reset creates fresh twins.
Services& Current() {
    static const StaticReset reset([] { Installed() = {}; });
    Services& services = Installed();
    FillNulls(services);
    return services;
}

}  // namespace

void Install(Services services) {
    FillNulls(services);
    // Goes through Current rather than Installed so that the reset is registered before any
    // service is stored, even if no accessor has run yet. The previous services are released here,
    // and each is destroyed unless someone else shares it.
    Current() = std::move(services);
}

// The references from this and the other accessors don't keep the service alive; fetch them anew
// after an Install or a reset instead of storing them.
AnalyticsBackend& Analytics() {
    return *Current().analytics;
}
DesignAnalytics& Design() {
    return *Current().design;
}
AttributionSdk& Attribution() {
    return *Current().attribution;
}
SocialSdk& Social() {
    return *Current().social;
}
AdMediationSdk& Ads() {
    return *Current().ads;
}

std::string_view ToString(AdEvent event) {
    switch (event) {
        case AdEvent::RewardedVideoShowFailed:
            return "rewarded_video_show_failed";
        case AdEvent::RewardedVideoOpened:
            return "rewarded_video_opened";
        case AdEvent::RewardedVideoClosed:
            return "rewarded_video_closed";
        case AdEvent::RewardedVideoStarted:
            return "rewarded_video_started";
        case AdEvent::RewardedVideoEnded:
            return "rewarded_video_ended";
        case AdEvent::RewardedVideoRewarded:
            return "rewarded_video_rewarded";
        case AdEvent::RewardedVideoClicked:
            return "rewarded_video_clicked";
        case AdEvent::RewardedVideoAvailabilityChanged:
            return "rewarded_video_availability_changed";
        case AdEvent::InterstitialReady:
            return "interstitial_ready";
        case AdEvent::InterstitialLoadFailed:
            return "interstitial_load_failed";
        case AdEvent::InterstitialOpened:
            return "interstitial_opened";
        case AdEvent::InterstitialClosed:
            return "interstitial_closed";
        case AdEvent::InterstitialShowSucceeded:
            return "interstitial_show_succeeded";
        case AdEvent::InterstitialShowFailed:
            return "interstitial_show_failed";
        case AdEvent::InterstitialClicked:
            return "interstitial_clicked";
        case AdEvent::BannerLoaded:
            return "banner_loaded";
        case AdEvent::BannerLoadFailed:
            return "banner_load_failed";
        case AdEvent::BannerClicked:
            return "banner_clicked";
    }
    // Reached only by a value outside the enumerators. With no default case above, compilers can
    // warn when a new event lacks its text.
    return "unknown";
}

// Relies on the declaration order of AdEvent: rewarded events first, then interstitial, then
// banner. InterstitialReady has value 8, past the last rewarded event (7) and not past
// InterstitialClicked (14), so it is Interstitial; BannerLoaded (15) falls through to Banner. A
// new event must be declared inside its group, before the event that ends it here, or these bounds
// must change.
AdFormat FormatOf(AdEvent event) {
    if (event <= AdEvent::RewardedVideoAvailabilityChanged)
        return AdFormat::Rewarded;
    if (event <= AdEvent::InterstitialClicked)
        return AdFormat::Interstitial;
    return AdFormat::Banner;
}

std::string_view ToString(AdFormat format) {
    switch (format) {
        case AdFormat::Interstitial:
            return "interstitial";
        case AdFormat::Rewarded:
            return "rewarded";
        case AdFormat::Banner:
            return "banner";
    }
    return "unknown";
}

std::string_view ToString(AdAction action) {
    switch (action) {
        case AdAction::Clicked:
            return "clicked";
        case AdAction::Show:
            return "show";
        case AdAction::FailedShow:
            return "failed_show";
        case AdAction::RewardReceived:
            return "reward_received";
    }
    return "unknown";
}

// Not interchangeable with the AdFormat texts: a rewarded video is "rewarded_video" here but
// "rewarded" there.
std::string_view ToString(AdType type) {
    switch (type) {
        case AdType::RewardedVideo:
            return "rewarded_video";
        case AdType::Interstitial:
            return "interstitial";
        case AdType::Banner:
            return "banner";
    }
    return "unknown";
}

// Has no "unknown" result: any value other than Sandbox reads as "production".
std::string_view ToString(AttributionEnvironment environment) {
    return environment == AttributionEnvironment::Sandbox ? "sandbox" : "production";
}

std::string_view ToString(AttributionLogLevel level) {
    switch (level) {
        case AttributionLogLevel::Verbose:
            return "verbose";
        case AttributionLogLevel::Debug:
            return "debug";
        case AttributionLogLevel::Info:
            return "info";
        case AttributionLogLevel::Warn:
            return "warn";
        case AttributionLogLevel::Error:
            return "error";
        case AttributionLogLevel::Assert:
            return "assert";
        case AttributionLogLevel::Suppress:
            return "suppress";
    }
    return "unknown";
}

}  // namespace engine::sdk
