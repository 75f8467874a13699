// The start-up sequence's manager: it starts the analytics services, waits until the analytics
// backend is ready, starts remote configuration and attribution, waits until the configuration is
// initialised, then runs the completion callbacks handed to it meanwhile (the first opens the
// gameplay scene). Once the sequence is over, a new callback runs at once.
//
// The readiness flag is all the services read of it, so it is declared here, beside the frame's
// other bases; the sequence itself is built in game/frame/startup (target game_frame_startup),
// which links the services it starts.
#pragma once

#include <atomic>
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

    // True once the analytics backend has reported its dependencies available; never set back.
    // Set on the backend's worker thread, read on the main thread.
    static bool AnalyticsOk() { return analyticsOk_.load(std::memory_order_acquire); }

    // Starts the sequence if it has not started, and runs `onComplete` (may be empty) once it is
    // over: queued during the sequence, at once after it.
    static void Init(std::function<void()> onComplete);

    State state() const { return _state; }

    void Start() override;
    void Update() override;

private:
    friend struct GameManagerTestAccess;
    static void SetAnalyticsOk() { analyticsOk_.store(true, std::memory_order_release); }

    void SetState(State state, std::string note = {});
    void StartAnalytics();
    // Whether the sequence goes on without the backend (it refused, failed or kept silent).
    bool AnalyticsGivenUp();
    void RunQueue();

    State _state = State::None;
    std::deque<std::function<void()>> _queue;
    std::function<void()> openGameplay_;
    double checkStartedAt_ = 0;

    static inline std::atomic<bool> analyticsOk_{false};
    static inline const engine::StaticReset resetAnalyticsOk_{[] { analyticsOk_ = false; }};
};

std::string_view ToString(GameManager::State state);

}  // namespace Corvane
