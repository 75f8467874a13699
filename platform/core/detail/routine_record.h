// The world's bookkeeping for one started routine (and the routines nested inside it).
#pragma once

#include <coroutine>
#include <cstdint>
#include <functional>

#include "platform/core/routine.h"

namespace engine {
class Behaviour;
}

namespace engine::detail {

struct RoutineRecord {
    std::uint64_t id = 0;
    Behaviour* owner = nullptr;
    Routine::Handle top;             // owns the frames; nested ones live inside it
    std::coroutine_handle<> resume;  // the innermost suspended routine
    WaitKind wait = WaitKind::None;
    double until = 0;
    std::int64_t frame = 0;  // the frame in which it suspended
    std::function<bool()> predicate;
    bool done = false;
    bool stopped = false;
    bool running = false;
};

}  // namespace engine::detail
