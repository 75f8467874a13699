// The single entry point for game and advertising events: it fans each one out to the analytics
// backend (queued until the backend is ready), the second analytics service and attribution.
#pragma once

#include <cstddef>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "game/frame/singleton.h"

namespace Corvane {

class Analytics : public Singleton<Analytics> {
public:
    struct PendingEvent {
        PendingEvent(std::string name,
                     std::optional<std::vector<std::pair<std::string, std::string>>> parameters)
            : Name(std::move(name)), Parameters(std::move(parameters)) {}
        const std::string Name;
        // Absent for an event without parameters.
        const std::optional<std::vector<std::pair<std::string, std::string>>> Parameters;
    };

    // A backend that never becomes ready must not make the queue grow for the whole run: past this
    // many waiting events the oldest is dropped (with one warning).
    static constexpr std::size_t kPendingLimit = 1000;

    static void LogEvent(std::string_view eventName);
    static void LogEvent(std::string_view eventName, std::string_view paramName,
                         std::string_view paramValue);
    static void LogEvent(std::string_view eventName, std::string_view param1Name,
                         std::string_view param1Value, std::string_view param2Name,
                         std::string_view param2Value);

    static void LogInterstitialShownEvent(std::string_view placement);
    static void LogInterstitialFailedEvent(std::string_view placement);
    static void LogInterstitialClickedEvent(std::string_view placement);
    static void LogRewardedVideoShownEvent(std::string_view placement);
    static void LogRewardVideoClickedEvent(std::string_view placement);
    static void LogRewardVideoWatchedEvent(std::string_view placement);
    static void LogRewardedVideoFailedEvent(std::string_view placement);
    static void LogBannerShownedEvent();
    static void LogBannerClickedEvent();
    static void LogBannerFailedEvent();

    static const std::deque<PendingEvent>& PendingEvents() { return pendingEvents_; }

    void Update() override;

    // Empties the queue (the statics reset does this for tests).
    static void ResetQueue();

private:
    using ParameterList = std::vector<std::pair<std::string, std::string>>;

    static void LogBackendEvent(std::string_view eventName);
    static void LogBackendEvent(std::string_view eventName, std::string_view paramName,
                                std::string_view paramValue);
    static void LogBackendEvent(std::string_view eventName, std::string_view param1Name,
                                std::string_view param1Value, std::string_view param2Name,
                                std::string_view param2Value);
    static void SendOrQueue(std::string_view eventName, std::optional<ParameterList> parameters);
    static void Send(const std::string& eventName, const std::optional<ParameterList>& parameters);

    static std::deque<PendingEvent> pendingEvents_;
    static bool warnedFull_;
};

}  // namespace Corvane
