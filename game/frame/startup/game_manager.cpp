/*
 * Runs the start-up sequence as a small state machine that Update polls once per frame. Init
 * leaves the first state and queues callbacks, while the analytics check answers from a worker
 * thread through an atomic and the readiness flag, so that states and callbacks change on the main
 * thread only. Refusal, failure and silence of the backend all lead on to the configuration step,
 * which has no timeout here. When the configuration is ready the component disables itself and
 * runs the queue.
 */
#include "game/frame/startup/game_manager.h"

#include <exception>
#include <stdexcept>

#include "platform/core/application.h"
#include "platform/core/hook_guard.h"
#include "platform/core/log.h"
#include "platform/core/time.h"
#include "platform/sdk/sdk.h"

#include "game/frame/analytics_readiness.h"
#include "game/frame/event_stream.h"
#include "game/frame/scene_manager.h"
#include "game/services/attribution.h"
#include "game/services/config.h"

namespace Corvane {

namespace {

// How the backend's dependency check went, as its worker thread leaves it for the main thread.
// The status text is written once, before the release store of kRefused, and read only after the
// acquire load sees it.
enum CheckAnswer : int { kPending = 0, kWriting = 1, kRefused = 2, kAvailable = 3 };
std::atomic<int> checkAnswer{kPending};
std::string refusedStatus;

// The answer lives in globals that outlast a single GameManager, so a reset has to put it back to
// unanswered.
const engine::StaticReset resetCheck([] {
    checkAnswer = kPending;
    refusedStatus.clear();
});

// Keeps the first refusal only: the exchange succeeds just from kPending, so a second refusal, or
// one that follows kAvailable, is dropped. While the value is kWriting the main thread still sees
// no refusal and leaves the text alone.
void Refuse(std::string why) {
    int expected = kPending;
    if (!checkAnswer.compare_exchange_strong(expected, kWriting))
        return;
    refusedStatus = std::move(why);
    checkAnswer.store(kRefused, std::memory_order_release);
}

}  // namespace

std::string_view ToString(GameManager::State state) {
    switch (state) {
        case GameManager::State::None:
            return "None";
        case GameManager::State::InitializingAnalytics:
            return "InitializingAnalytics";
        case GameManager::State::InitializingConfig:
            return "InitializingConfig";
        case GameManager::State::Initialized:
            return "Initialized";
    }
    throw std::out_of_range("GameManager::State " +
                            std::to_string(static_cast<std::int32_t>(state)));
}

// An Init that came earlier without a callback leaves the queue empty, so the gameplay scene is
// still queued from here and the running sequence simply goes on.
void GameManager::Start() {
    // Someone else started the sequence: then the gameplay scene is not opened from here.
    if (_state == State::Initialized || !_queue.empty())
        return;
    if (!openGameplay_) {
        openGameplay_ = [] {
            SceneManager::OpenScene(SceneID::Gameplay, {}, SceneOpenType::Additive);
        };
    }
    Init(openGameplay_);
}

void GameManager::Init(std::function<void()> onComplete) {
    GameManager* self = Instance();
    // No manager is left once it has been destroyed or the application quits; the callback is then
    // dropped without being run.
    if (self == nullptr)
        return;
    switch (self->_state) {
        case State::InitializingAnalytics:
        case State::InitializingConfig:
            if (onComplete)
                self->_queue.push_back(std::move(onComplete));
            return;
        case State::Initialized:
            if (onComplete)
                onComplete();
            return;
        case State::None:
            // The state changes before the services start, so an Init reached from within those
            // calls joins the queue instead of starting the sequence again.
            self->SetState(State::InitializingAnalytics);
            engine::Application::SetTargetFrameRate(kFrameRate);
            self->StartAnalytics();
            engine::sdk::Design().Initialize();
            engine::sdk::Social().Initialize();
            if (onComplete)
                self->_queue.push_back(std::move(onComplete));
            return;
    }
    throw std::out_of_range("GameManager::State " +
                            std::to_string(static_cast<std::int32_t>(self->_state)));
}

void GameManager::StartAnalytics() {
    // Taken before the check is started, so that the timeout also covers the time spent in the
    // call itself.
    checkStartedAt_ = engine::Time::realtimeAsDouble();
    try {
        // The answer comes on a worker thread: it only touches the backend and the flags.
        engine::sdk::Analytics().CheckDependencies([](std::string status) {
            if (status != "available") {
                Refuse("it reported '" + status + "'");
                return;
            }
            // Caught inside the callback because the outer try no longer covers code that runs on
            // the worker thread.
            try {
                engine::sdk::Analytics().SetCollectionEnabled(true);
            } catch (const std::exception& error) {
                engine::Log::Error(std::string("[Analytics] backend analytics exception: ") +
                                   error.what());
                Refuse(std::string("switching collection on failed: ") + error.what());
                return;
            }
            // Moves the answer away from kPending, which blocks a later Refuse. Update itself
            // waits for the readiness flag set next, not for this value.
            checkAnswer.store(kAvailable, std::memory_order_release);
            AnalyticsReadiness::SetOk();
        });
    } catch (const std::exception& error) {
        engine::Log::Error(std::string("[Analytics] backend analytics exception: ") + error.what());
        Refuse(std::string("its dependency check failed: ") + error.what());
    }
}

// Besides answering, this logs the reason and moves the state on when it returns true. A refusal
// is looked at before the clock, so its own reason is the one reported. With a check started at
// 12.0, silence ends the wait on the first frame at or after 17.0; an answer that comes later no
// longer affects the state.
bool GameManager::AnalyticsGivenUp() {
    std::string why;
    if (checkAnswer.load(std::memory_order_acquire) == kRefused) {
        why = refusedStatus;
    } else if (engine::Time::realtimeAsDouble() - checkStartedAt_ >= kAnalyticsTimeoutSeconds) {
        why = "its dependency check gave no answer within 5 seconds";
    } else {
        return false;
    }
    engine::Log::Warning("GameManager: going on without the analytics backend (" + why +
                         "); its events are not sent");
    SetState(State::InitializingConfig, "without analytics: " + why);
    return true;
}

void GameManager::Update() {
    switch (_state) {
        case State::None:
        case State::Initialized:
            return;
        case State::InitializingAnalytics:
            if (AnalyticsReadiness::ok())
                SetState(State::InitializingConfig);
            else if (!AnalyticsGivenUp())
                return;
            // Reached once, whether the backend is ready or given up, because the state has
            // already moved on by now.
            Config::Init();
            Attribution::Init();
            return;
        case State::InitializingConfig:
            if (!Config::Initialized())
                return;
            // The state is set before the queue runs, so a callback that calls Init gets its own
            // callback run at once, ahead of those still waiting.
            SetState(State::Initialized);
            SetEnabled(false);
            RunQueue();
            return;
    }
    throw std::out_of_range("GameManager::State " +
                            std::to_string(static_cast<std::int32_t>(_state)));
}

void GameManager::RunQueue() {
    // The sequence is over: a callback left queued would never run, so one that throws is
    // reported (as a failing hook is) and the ones behind it still run.
    while (!_queue.empty()) {
        std::function<void()> callback = std::move(_queue.front());
        _queue.pop_front();
        if (callback)
            engine::GuardedCall(*this, "a start-up callback", callback);
    }
}

void GameManager::SetState(State state, std::string note) {
    _state = state;
    // The state has changed by now; without an active stream only the building of the event is
    // skipped.
    if (!EventStream::active())
        return;
    std::vector<EventField> fields{{"state", ToString(state)}};
    if (!note.empty())
        fields.emplace_back("note", std::move(note));
    EventStream::Emit(events::kStartupState, std::move(fields));
}

}  // namespace Corvane
