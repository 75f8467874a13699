/*
 * Queues scene loads and unloads and reports their outcome through a state shared by every copy of
 * an operation. Add puts one copy in the queue and returns another, so what Complete writes
 * through the queue's copy is seen by the caller. TakeDue hands requests over for execution, and
 * Complete ends each one.
 */
#include "platform/core/scene_operations.h"

#include <utility>

namespace engine {

void AsyncOperation::OnCompleted(std::function<void(AsyncOperation&)> callback) {
    if (state_->done) {
        callback(*this);
    } else {
        state_->callbacks.push_back(std::move(callback));
    }
}

AsyncOperation SceneOperationQueue::Load(std::string name, LoadMode mode, std::int64_t frame) {
    return Add(true, std::move(name), mode, nullptr, frame);
}

AsyncOperation SceneOperationQueue::Unload(std::string name, std::shared_ptr<Scene> target,
                                           std::int64_t frame) {
    return Add(false, std::move(name), LoadMode::Single, std::move(target), frame);
}

AsyncOperation SceneOperationQueue::Add(bool load, std::string name, LoadMode mode,
                                        std::shared_ptr<Scene> target, std::int64_t frame) {
    auto state = std::make_shared<AsyncOperation::State>();
    // Copied, because the name itself is moved into the request below.
    state->sceneName = name;
    AsyncOperation operation(std::move(state));
    requests_.push_back({load, std::move(name), mode, std::move(target), frame, operation});
    return operation;
}

std::vector<SceneOperationQueue::Request> SceneOperationQueue::TakeDue(std::int64_t frame) {
    std::vector<Request> due;
    std::erase_if(requests_, [&](Request& request) {
        // Strictly earlier: a request made in frame 5 stays queued at TakeDue(5) and is taken at
        // TakeDue(6).
        if (request.frame < frame) {
            due.push_back(std::move(request));
            return true;
        }
        return false;
    });
    return due;
}

void SceneOperationQueue::Complete(AsyncOperation& operation, std::shared_ptr<Scene> scene,
                                   std::string error) {
    AsyncOperation::State& state = *operation.state_;
    state.done = true;
    state.scene = std::move(scene);
    state.error = std::move(error);
    // Moved out before the loop. With done already set, a callback that calls OnCompleted runs its
    // new callback at once and leaves this list alone.
    auto callbacks = std::move(state.callbacks);
    state.callbacks.clear();
    for (auto& callback : callbacks) {
        callback(operation);
    }
}

}  // namespace engine
