// A stack of idle engine objects (scene objects or components) that hands out the most recently
// returned one, or a new copy of the template when none is idle. It neither activates, positions
// nor destroys anything.
#pragma once

#include <stack>
#include <type_traits>
#include <vector>

#include "platform/core/ref.h"
#include "platform/core/scene_object.h"
#include "platform/core/world.h"

namespace Corvane {

template <class T>
class ObjectPool {
public:
    ObjectPool(T* templateObject, std::size_t capacity) : templateObject_(templateObject) {
        std::vector<engine::Ref<T>> storage;
        storage.reserve(capacity);
        inactive_ = std::stack<engine::Ref<T>, std::vector<engine::Ref<T>>>(std::move(storage));
    }

    // An idle object, or a copy of the template (none when the template has gone). An idle object
    // that was destroyed meanwhile is dropped, not handed out.
    T* Spawn() {
        while (!inactive_.empty()) {
            T* idle = inactive_.top().get();
            inactive_.pop();
            if (idle && !idle->IsDestroyed())
                return idle;
        }
        return Copy();
    }

    // Keeps a live object for the next Spawn; none or a destroyed object is ignored. Pushing the
    // same object twice hands it out twice.
    void Despawn(T* obj) {
        if (obj && !obj->IsDestroyed())
            inactive_.push(engine::Ref<T>(obj));
    }

    std::size_t idleCount() const { return inactive_.size(); }

private:
    T* Copy() {
        T* original = templateObject_.get();
        if (!original)
            return nullptr;
        if constexpr (std::is_same_v<T, engine::SceneObject>) {
            return &engine::Instantiate(*original);
        } else {
            engine::SceneObject& copy = engine::Instantiate(original->object());
            return copy.template GetComponent<T>();
        }
    }

    std::stack<engine::Ref<T>, std::vector<engine::Ref<T>>> inactive_;
    engine::Ref<T> templateObject_;
};

}  // namespace Corvane
