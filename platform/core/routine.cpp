// The routine type and its awaiters; the scheduler (scheduler.h) starts, resumes and stops them.
#include "platform/core/routine.h"

#include <exception>
#include <string>

#include "platform/core/detail/routine_record.h"
#include "platform/core/log.h"
#include "platform/core/time.h"

namespace engine {

// Routine ------------------------------------------------------------------------------------

Routine& Routine::operator=(Routine&& other) noexcept {
    // Without this test a self-move would destroy the frame it is about to keep.
    if (this != &other) {
        if (handle_) {
            handle_.destroy();
        }
        handle_ = std::exchange(other.handle_, {});
    }
    return *this;
}

Routine::~Routine() {
    if (handle_) {
        handle_.destroy();
    }
}

// The child shares the parent's record, so waits inside it reach the same scheduler entry.
// Returning its handle starts it at once, without nesting a resume call on the stack.
std::coroutine_handle<> Routine::await_suspend(Handle parent) noexcept {
    handle_.promise().record = parent.promise().record;
    handle_.promise().continuation = parent;
    return handle_;
}

std::coroutine_handle<> Routine::promise_type::FinalAwaiter::await_suspend(
    std::coroutine_handle<promise_type> self) noexcept {
    promise_type& promise = self.promise();
    // A failed child never resumes its parent: the shared record is marked done instead, which
    // ends the whole chain of awaiting routines.
    if (promise.continuation && !promise.failed) {
        return promise.continuation;
    }
    if (promise.record) {
        promise.record->done = true;
    }
    return std::noop_coroutine();
}

void Routine::promise_type::unhandled_exception() {
    failed = true;
    try {
        throw;
    } catch (const std::exception& e) {
        Log::Error(std::string("a routine stopped on an exception: ") + e.what());
    } catch (...) {
        Log::Error("a routine stopped on an exception");
    }
}

namespace detail {
// Needs a record already set on the promise. Storing the innermost handle makes the next resume
// continue there, not in the outer routine. A 0.5 second wait begun at time 10 gets until = 10.5;
// the frame number lets the scheduler tell the starting frame from later ones.
void Suspend(Routine::Handle handle, WaitKind kind, double seconds,
             std::function<bool()> predicate) {
    RoutineRecord* record = handle.promise().record;
    record->resume = handle;
    record->wait = kind;
    record->frame = Time::frameCount();
    record->until =
        (kind == WaitKind::RealSeconds ? Time::realtimeAsDouble() : Time::timeAsDouble()) + seconds;
    record->predicate = std::move(predicate);
}
}  // namespace detail

}  // namespace engine
