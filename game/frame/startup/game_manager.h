// The start-up sequence's manager: it starts the analytics services, waits until the analytics
// backend is ready, starts remote configuration and attribution, waits until the configuration is
// initialised, then runs the completion callbacks handed to it meanwhile (the first opens the
// gameplay scene). Once the sequence is over, a new callback runs at once.
// Its readiness flag, all the services read of it, is game/frame/analytics_readiness.h.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <string>

#include "game/frame/singleton.h"

namespace Corvane {

class GameManager : public Singleton<GameManager> {
public:
    enum class State : std::int32_t {
        None = 0,
        InitializingAnalytics = 1,  // waiting for the analytics backend's readiness
        InitializingConfig = 2,     // waiting for the remote configuration
        Initialized = 3,            // over: callbacks run at once
    };

    // A backend whose dependency check has not answered after this long (real time, on the
    // world's clock) is gone on without, as is one that answers anything but "available".
    static constexpr double kAnalyticsTimeoutSeconds = 5.0;
    static constexpr int kFrameRate = 60;

    // Starts the sequence if it has not started, and runs `onComplete` (may be empty) once it is
    // over: queued during the sequence, at once after it.
    static void Init(std::function<void()> onComplete);

    State state() const { return _state; }

    void Start() override;
    void Update() override;

private:
    void SetState(State state, std::string note = {});
    void StartAnalytics();
    // Whether the sequence goes on without the backend (it refused, failed or kept silent).
    bool AnalyticsGivenUp();
    void RunQueue();

    State _state = State::None;
    std::deque<std::function<void()>> _queue;
    std::function<void()> openGameplay_;
    double checkStartedAt_ = 0;
};

std::string_view ToString(GameManager::State state);

}  // namespace Corvane
