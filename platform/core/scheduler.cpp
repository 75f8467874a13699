// The scheduler of routines and delayed calls.
#include "platform/core/scheduler.h"

#include <algorithm>
#include <string>

#include "platform/core/component.h"
#include "platform/core/detail/routine_record.h"
#include "platform/core/hook_guard.h"
#include "platform/core/log.h"
#include "platform/core/reflection.h"
#include "platform/core/scene_object.h"
#include "platform/core/time.h"

namespace engine {

Scheduler::Scheduler() = default;

Scheduler::~Scheduler() {
    Clear();
}

// Coroutine handles do not own their frames, so each one is destroyed by hand before its record
// goes. Delayed calls are left as they are.
void Scheduler::Clear() {
    for (auto& record : routines_) {
        if (record->top) {
            record->top.destroy();
        }
    }
    routines_.clear();
}

// Routines -----------------------------------------------------------------------------------

RoutineHandle Scheduler::Start(Behaviour& owner, Routine routine) {
    Routine::Handle handle = routine.Release();
    if (!handle) {
        return {};
    }
    auto record = std::make_unique<detail::RoutineRecord>();
    detail::RoutineRecord* r = record.get();
    r->id = nextRoutineId_++;
    r->owner = &owner;
    r->top = handle;
    // top is the frame that gets destroyed, resume the one that gets continued; they start out the
    // same.
    r->resume = handle;
    handle.promise().record = r;
    routines_.push_back(std::move(record));

    // The record is listed and marked running before the first resume, so a Stop from inside the
    // routine finds it and only flags it. The pointer r stays valid if the routine starts others
    // and the vector grows, since the records are held by unique_ptr.
    r->running = true;
    handle.resume();
    r->running = false;
    if (r->done || r->stopped) {
        // Finished (or stopped itself) before its first wait; the record goes at the next pass.
        r->top.destroy();
        // Start may itself be called from a routine that ResumeRoutines is running, and that loop
        // needs the list not to shrink. So the record stays, with an empty top to keep the frame
        // from being destroyed twice.
        r->top = {};
        r->done = true;
    }
    return {r->id};
}

namespace {
void StopRecord(detail::RoutineRecord& record) {
    if (record.done || record.stopped) {
        return;
    }
    // Destroying a coroutine that is not suspended is undefined behaviour, so a running one only
    // gets the flag, and whoever resumed it destroys the frame.
    record.stopped = true;
    // A routine that stops itself is freed once it is suspended again.
    if (!record.running && record.top) {
        record.top.destroy();
        record.top = {};
    }
}
}  // namespace

void Scheduler::Stop(const Behaviour& owner, RoutineHandle handle) {
    for (auto& record : routines_) {
        if (record->id == handle.id && record->owner == &owner) {
            StopRecord(*record);
        }
    }
}

void Scheduler::StopAll(const Behaviour& owner) {
    for (auto& record : routines_) {
        if (record->owner == &owner) {
            StopRecord(*record);
        }
    }
}

void Scheduler::ResumeRoutines(bool fixed) {
    const std::int64_t frame = Time::frameCount();
    // Fixed before the loop: routines started during this pass are appended behind it and have
    // already run to their first wait.
    const std::size_t count = routines_.size();
    for (std::size_t i = 0; i < count; ++i) {
        detail::RoutineRecord* r = routines_[i].get();
        if (r->done || r->stopped) {
            continue;
        }
        bool ready = false;
        using detail::WaitKind;
        // The fixed pass has no frame check, so a routine can be resumed at several fixed steps of
        // one frame. In the other pass, a wait begun in frame 10 ends in frame 11 at the earliest,
        // even one of zero seconds.
        if (fixed) {
            ready = r->wait == WaitKind::FixedUpdate;
        } else if (frame > r->frame) {
            switch (r->wait) {
                case WaitKind::Seconds:
                    // The epsilon lets a clock that falls just short of the target through
                    // rounding count as having reached it.
                    ready = Time::timeAsDouble() + Time::kEpsilon >= r->until;
                    break;
                case WaitKind::RealSeconds:
                    ready = Time::realtimeAsDouble() + Time::kEpsilon >= r->until;
                    break;
                case WaitKind::Frame:
                    ready = true;
                    break;
                case WaitKind::Until:
                    // Without a predicate, Until never becomes ready, while While below is ready
                    // at once.
                    ready = r->predicate && r->predicate();
                    break;
                case WaitKind::While:
                    ready = !r->predicate || !r->predicate();
                    break;
                case WaitKind::None:
                case WaitKind::FixedUpdate:
                    break;
            }
        }
        if (!ready) {
            continue;
        }
        // Cleared before resuming, because the routine sets its next wait while it runs and a
        // later reset would wipe that out.
        r->wait = WaitKind::None;
        r->predicate = nullptr;
        r->running = true;
        r->resume.resume();
        r->running = false;
        if ((r->done || r->stopped) && r->top) {
            r->top.destroy();
            r->top = {};
        }
    }
    std::erase_if(routines_, [](const std::unique_ptr<detail::RoutineRecord>& r) {
        if (r->done || r->stopped) {
            if (r->top) {
                r->top.destroy();
            }
            return true;
        }
        return false;
    });
}

// Delayed calls ------------------------------------------------------------------------------

void Scheduler::Invoke(Behaviour& owner, std::string_view operation, float seconds,
                       float repeatRate) {
    const TypeInfo* type = TypeRegistry::Of(owner);
    if (!TypeRegistry::FindOperation(owner, operation)) {
        Log::Error("Invoke: " +
                   (type ? "type '" + type->name() + "'" : std::string("an unregistered type")) +
                   " has no operation '" + std::string(operation) + "' (on '" +
                   owner.object().name() + "')");
        return;
    }
    // A negative delay counts as zero. Invoked at time 5 with -2 seconds, the call is due at 5,
    // but the stored frame still holds it back until the next frame.
    invokes_.push_back({&owner, std::string(operation),
                        Time::timeAsDouble() + std::max(0.0f, seconds), repeatRate,
                        Time::frameCount(), false});
}

void Scheduler::CallDueInvokes() {
    const double now = Time::timeAsDouble() + Time::kEpsilon;
    const std::int64_t frame = Time::frameCount();
    const std::size_t count = invokes_.size();
    for (std::size_t i = 0; i < count; ++i) {
        // By index and copied: the call may add or cancel delayed calls.
        if (invokes_[i].cancelled || invokes_[i].frame >= frame || invokes_[i].due > now) {
            continue;
        }
        Behaviour* owner = invokes_[i].owner;
        const std::string operation = invokes_[i].operation;
        // The entry is updated before the call, so a cancellation made by the operation itself
        // stays in force. The next due time builds on the old one, not on now, so late frames
        // cause no drift. With due 1.0, rate 0.5 and now 2.2, one call is made and due becomes
        // 1.5; the missed ones follow one per pass.
        if (invokes_[i].repeatRate > 0) {
            invokes_[i].due += invokes_[i].repeatRate;
        } else {
            invokes_[i].cancelled = true;
        }
        GuardedCall(*owner, operation, [&] { TypeRegistry::Call(*owner, operation); });
    }
    std::erase_if(invokes_, [](const Invocation& invocation) { return invocation.cancelled; });
}

void Scheduler::CancelInvoke(const Behaviour& owner, std::string_view operation) {
    for (auto& invocation : invokes_) {
        if (invocation.owner == &owner &&
            (operation.empty() || invocation.operation == operation)) {
            // Only marked, so that the indexes in CallDueInvokes hold if this is called from one
            // of its operations. The entry is erased at the end of the next pass, and invokeCount
            // includes it until then.
            invocation.cancelled = true;
        }
    }
}

bool Scheduler::IsInvoking(const Behaviour& owner, std::string_view operation) const {
    return std::any_of(invokes_.begin(), invokes_.end(), [&](const Invocation& invocation) {
        return !invocation.cancelled && invocation.owner == &owner &&
               (operation.empty() || invocation.operation == operation);
    });
}

}  // namespace engine
