// The start-up sequence's manager. This header holds what the rest of the game reads of it: the
// analytics backend's readiness flag.
#pragma once

#include <atomic>

#include "game/frame/singleton.h"

namespace Corvane {

class GameManager : public Singleton<GameManager> {
public:
    // True once the analytics backend has reported its dependencies available; never set back.
    // Set on the backend's worker thread, read on the main thread.
    static bool AnalyticsOk() { return analyticsOk_.load(std::memory_order_acquire); }

private:
    friend struct GameManagerTestAccess;
    static void SetAnalyticsOk() { analyticsOk_.store(true, std::memory_order_release); }

    static inline std::atomic<bool> analyticsOk_{false};
    static inline const engine::StaticReset resetAnalyticsOk_{[] { analyticsOk_ = false; }};
};

}  // namespace Corvane
