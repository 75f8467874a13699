#include "platform/sdk/sdk.h"

#include "platform/core/statics.h"
#include "platform/sdk/null_sdk.h"

namespace engine::sdk {

namespace {

Services& Installed() {
    static Services services;
    return services;
}

void FillNulls(Services& services) {
    if (!services.analytics)
        services.analytics = std::make_shared<NullAnalyticsBackend>();
    if (!services.design)
        services.design = std::make_shared<NullDesignAnalytics>();
    if (!services.attribution)
        services.attribution = std::make_shared<NullAttributionSdk>();
    if (!services.social)
        services.social = std::make_shared<NullSocialSdk>();
}

Services& Current() {
    static const StaticReset reset([] { Installed() = {}; });
    Services& services = Installed();
    FillNulls(services);
    return services;
}

}  // namespace

void Install(Services services) {
    FillNulls(services);
    Current() = std::move(services);
}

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
