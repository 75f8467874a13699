// The world's routines and delayed calls: when they run, and when they stop (the contract is in
// docs/architecture.md, "Routines" and "Delayed calls"). Behaviours reach it through their own
// StartRoutine/Invoke; the world runs its passes at their places in the frame.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/routine.h"

namespace engine {

class Behaviour;
namespace detail {
struct RoutineRecord;
}

class Scheduler {
public:
    Scheduler();
    // Frees every routine's frames.
    ~Scheduler();
    Scheduler(const Scheduler&) = delete;
    Scheduler& operator=(const Scheduler&) = delete;

    // Runs `routine` at once up to its first wait and keeps it for `owner`, which the caller has
    // checked is active. An empty handle when the routine is empty.
    RoutineHandle Start(Behaviour& owner, Routine routine);
    void Stop(const Behaviour& owner, RoutineHandle handle);
    void StopAll(const Behaviour& owner);
    // Resumes the routines whose wait is over: with `fixed`, those waiting for a fixed step;
    // otherwise the others, never in the frame in which their wait began. Finished ones go.
    void ResumeRoutines(bool fixed);

    // A call of `operation` on `owner` after `seconds` of game time, repeated every `repeatRate`
    // seconds when that is above 0. Logs an error and plans nothing when the owner's type has no
    // such operation.
    void Invoke(Behaviour& owner, std::string_view operation, float seconds, float repeatRate);
    // Calls the delayed calls that are due and were made before this frame.
    void CallDueInvokes();
    // An empty `operation` means all of the owner's.
    void CancelInvoke(const Behaviour& owner, std::string_view operation);
    bool IsInvoking(const Behaviour& owner, std::string_view operation) const;

    // Ends everything of a behaviour that is going.
    void Forget(const Behaviour& owner) {
        StopAll(owner);
        CancelInvoke(owner, {});
    }
    // Frees every routine now (the world's teardown, before its systems go).
    void Clear();

    std::size_t routineCount() const { return routines_.size(); }
    std::size_t invokeCount() const { return invokes_.size(); }

private:
    struct Invocation {
        Behaviour* owner;
        std::string operation;
        double due;
        double repeatRate;  // <= 0: once
        std::int64_t frame;
        bool cancelled = false;
    };

    std::vector<std::unique_ptr<detail::RoutineRecord>> routines_;
    std::uint64_t nextRoutineId_ = 1;
    std::vector<Invocation> invokes_;
};

}  // namespace engine
