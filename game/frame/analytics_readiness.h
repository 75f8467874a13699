// Whether the analytics backend has reported its dependencies available. The start-up sequence
// (game/frame/startup/game_manager.h) sets it once and never sets it back; the services read it
// before they send anything. It stands apart from the sequence so that the services, which the
// sequence starts, need nothing of it but this flag.
//
// Set on the backend's worker thread, read on the main thread. The statics reset clears it.
#pragma once

#include <atomic>

#include "platform/core/statics.h"

namespace Corvane {

class AnalyticsReadiness {
public:
    static bool ok() { return flag_.load(std::memory_order_acquire); }
    static void SetOk() { flag_.store(true, std::memory_order_release); }

private:
    static inline std::atomic<bool> flag_{false};
    static inline const engine::StaticReset reset_{[] { flag_ = false; }};
};

}  // namespace Corvane
