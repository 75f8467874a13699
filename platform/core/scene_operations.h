// Scene loads and unloads in flight: the operation a caller follows, and the world's queue of
// requests. A request completes at the end of the first frame that begins after it was made.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class Scene;

enum class LoadMode { Single, Additive };

// A scene load or unload. Copies follow the same operation; it stays readable for as long as a
// copy is held, and the world lets go of its own copy once the operation has completed.
class AsyncOperation {
public:
    bool isDone() const { return state_->done; }
    bool failed() const { return !state_->error.empty(); }
    // Why it failed (naming the file, object and field for a bad scene file); empty on success.
    const std::string& error() const { return state_->error; }
    float progress() const { return state_->done ? 1.0f : 0.0f; }
    // The loaded scene, or the unloaded one (kept for as long as the operation is held); nullptr
    // on failure.
    Scene* scene() const { return state_->scene.get(); }
    const std::string& sceneName() const { return state_->sceneName; }
    // Called once when the operation completes (at once if it already has), success or failure.
    void OnCompleted(std::function<void(AsyncOperation&)> callback);

private:
    friend class SceneOperationQueue;
    struct State {
        std::string sceneName;
        bool done = false;
        std::string error;
        std::shared_ptr<Scene> scene;
        std::vector<std::function<void(AsyncOperation&)>> callbacks;
    };
    explicit AsyncOperation(std::shared_ptr<State> state) : state_(std::move(state)) {}

    std::shared_ptr<State> state_;
};

class SceneOperationQueue {
public:
    struct Request {
        bool load;
        std::string name;
        LoadMode mode;
        std::shared_ptr<Scene> target;  // an unload of this scene; else by name
        std::int64_t frame;             // when it was made
        AsyncOperation operation;
    };

    AsyncOperation Load(std::string name, LoadMode mode, std::int64_t frame);
    AsyncOperation Unload(std::string name, std::shared_ptr<Scene> target, std::int64_t frame);

    // Takes the requests made before `frame`, in the order they were made; later ones (also those
    // made while the taken ones are carried out) stay queued.
    std::vector<Request> TakeDue(std::int64_t frame);

    // Marks the operation done and runs its callbacks.
    static void Complete(AsyncOperation& operation, std::shared_ptr<Scene> scene,
                         std::string error);

    // Requests not yet taken.
    std::size_t size() const { return requests_.size(); }

private:
    AsyncOperation Add(bool load, std::string name, LoadMode mode, std::shared_ptr<Scene> target,
                       std::int64_t frame);

    std::vector<Request> requests_;
};

}  // namespace engine
