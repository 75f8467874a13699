/*
 * Starts the attribution service with this app's token and forwards events to it. Init must come
 * first: both TrackEvent overloads drop their event while there is no instance or the service has
 * not been started. The advertising id arrives later through a callback and becomes the backend's
 * user id.
 */
#include "game/services/attribution.h"

#include "game/services/build_settings.h"

namespace Corvane {

std::string_view Attribution::AppToken() {
    return kAttributionAppToken;
}
std::string_view Attribution::RwClicked() {
    return kAttributionRwClicked;
}
std::string_view Attribution::RwShown() {
    return kAttributionRwShown;
}
std::string_view Attribution::RwWatched() {
    return kAttributionRwWatched;
}
std::string_view Attribution::FsShown() {
    return kAttributionRwWatched;
}

void Attribution::Init() {
    Attribution* self = Instance();
    if (self == nullptr)
        return;
    engine::sdk::AttributionConfig config;
    config.appToken = std::string(AppToken());
    config.environment = self->environment;
    config.allowSuppressLogLevel = true;
    config.logLevel = self->logLevel;
    config.sendInBackground = false;
    config.eventBuffering = false;
    config.launchDeferredDeepLink = true;
    config.attributionChanged = &OnAttributionChanged;
    engine::sdk::Attribution().Start(config);
    // Set after Start has returned, so TrackEvent does not reach a service that is still being
    // configured.
    self->initialized_ = true;
    // The answer comes through SetUserId, which is static and so needs no live component.
    engine::sdk::Attribution().RequestAdvertisingId(&SetUserId);
}

void Attribution::TrackEvent(std::string_view id) {
    const Attribution* self = Instance();
    if (self == nullptr || !self->initialized_)
        return;
    engine::sdk::Attribution().TrackEvent(id, {});
}

void Attribution::TrackEvent(std::string_view id, std::string_view name, std::string_view param) {
    const Attribution* self = Instance();
    if (self == nullptr || !self->initialized_)
        return;
    engine::sdk::Attribution().TrackEvent(id, {{std::string(name), std::string(param)}});
}

// An empty id is ignored, so it cannot replace a user id set earlier, such as the one from
// Ads::Init.
void Attribution::SetUserId(const std::string& userId) {
    if (!userId.empty())
        engine::sdk::Analytics().SetUserId(userId);
}

void Attribution::OnAttributionChanged(std::string_view) {}

}  // namespace Corvane
