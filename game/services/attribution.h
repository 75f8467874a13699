// Starts the attribution service and sends its events, identified by the tokens the service
// issued for this app (build settings).
#pragma once

#include <string>
#include <string_view>

#include "platform/sdk/sdk.h"

#include "game/frame/singleton.h"

namespace Corvane {

class Attribution : public Singleton<Attribution> {
public:
    static std::string_view AppToken();
    static std::string_view RwClicked();
    static std::string_view RwShown();
    static std::string_view RwWatched();
    // The service receives interstitials and watched rewarded videos under one token.
    static std::string_view FsShown();

    engine::sdk::AttributionLogLevel logLevel = engine::sdk::AttributionLogLevel::Verbose;
    engine::sdk::AttributionEnvironment environment =
        engine::sdk::AttributionEnvironment::Production;

    // True once the service has been started; events are dropped before that.
    bool Initialized() const { return initialized_; }

    static void Init();
    static void TrackEvent(std::string_view id);
    static void TrackEvent(std::string_view id, std::string_view name, std::string_view param);

private:
    static void SetUserId(const std::string& userId);
    static void OnAttributionChanged(std::string_view attribution);

    bool initialized_ = false;
};

}  // namespace Corvane
