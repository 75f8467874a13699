// Routines: "wait, then continue" as C++20 coroutines, owned by the behaviour that started them.
//
//   engine::Routine Blink(float seconds) {
//       co_await engine::WaitForSeconds(seconds);
//       light->SetActive(false);
//       co_await engine::NextFrame();
//       co_await OtherRoutine();  // runs the nested routine to its end
//   }
//   ...
//   StartRoutine(Blink(0.5f));
//
// A routine runs at once up to its first co_await. Waits are checked once per frame, after Update
// (WaitForFixedUpdate: after each fixed step), and never in the frame that started the wait.
// It stops when it returns, when StopRoutine/StopAllRoutines is called, when its behaviour's object
// is deactivated, and when the behaviour is destroyed. Waits use game time (scaled), except
// WaitForSecondsRealtime.
#pragma once

#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <utility>

namespace engine {

namespace detail {
struct RoutineRecord;
}

class Routine {
public:
    struct promise_type {
        detail::RoutineRecord* record = nullptr;
        std::coroutine_handle<> continuation;
        bool failed = false;

        Routine get_return_object() {
            return Routine(std::coroutine_handle<promise_type>::from_promise(*this));
        }
        std::suspend_always initial_suspend() noexcept { return {}; }
        struct FinalAwaiter {
            bool await_ready() noexcept { return false; }
            std::coroutine_handle<> await_suspend(
                std::coroutine_handle<promise_type> self) noexcept;
            void await_resume() noexcept {}
        };
        FinalAwaiter final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception();
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine(Routine&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
    Routine& operator=(Routine&& other) noexcept;
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine();

    // co_await on a routine runs it inside the awaiting one until it ends.
    bool await_ready() const noexcept { return !handle_; }
    std::coroutine_handle<> await_suspend(Handle parent) noexcept;
    void await_resume() const noexcept {}

    // Takes ownership of the coroutine frame (used by StartRoutine).
    Handle Release() { return std::exchange(handle_, {}); }

private:
    explicit Routine(Handle handle) : handle_(handle) {}
    Handle handle_;
};

// Identifies a started routine for StopRoutine; empty when the routine was not started.
struct RoutineHandle {
    std::uint64_t id = 0;
    explicit operator bool() const { return id != 0; }
    bool operator==(const RoutineHandle&) const = default;
};

namespace detail {
enum class WaitKind { None, Seconds, RealSeconds, Frame, Until, While, FixedUpdate };
void Suspend(Routine::Handle handle, WaitKind kind, double seconds = 0,
             std::function<bool()> predicate = {});
}  // namespace detail

struct WaitForSeconds {
    explicit WaitForSeconds(float s) : seconds(s) {}
    float seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const {
        detail::Suspend(h, detail::WaitKind::Seconds, seconds);
    }
    void await_resume() const noexcept {}
};

struct WaitForSecondsRealtime {
    explicit WaitForSecondsRealtime(float s) : seconds(s) {}
    float seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const {
        detail::Suspend(h, detail::WaitKind::RealSeconds, seconds);
    }
    void await_resume() const noexcept {}
};

struct NextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const { detail::Suspend(h, detail::WaitKind::Frame); }
    void await_resume() const noexcept {}
};

struct WaitForFixedUpdate {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const {
        detail::Suspend(h, detail::WaitKind::FixedUpdate);
    }
    void await_resume() const noexcept {}
};

// Resumes on the first frame (after the current one) on which the predicate holds.
struct WaitUntil {
    explicit WaitUntil(std::function<bool()> p) : predicate(std::move(p)) {}
    std::function<bool()> predicate;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) {
        detail::Suspend(h, detail::WaitKind::Until, 0, predicate);
    }
    void await_resume() const noexcept {}
};

struct WaitWhile {
    explicit WaitWhile(std::function<bool()> p) : predicate(std::move(p)) {}
    std::function<bool()> predicate;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) {
        detail::Suspend(h, detail::WaitKind::While, 0, predicate);
    }
    void await_resume() const noexcept {}
};

}  // namespace engine
