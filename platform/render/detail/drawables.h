#pragma once

#include <algorithm>
#include <vector>

namespace engine {
class Camera;
class MeshRenderer;
class LineRenderer;
class Light;
class BlobShadow;
}  // namespace engine

namespace engine::detail {

// The render components that are active and enabled, in the order they became so. Each adds itself
// in OnEnable and leaves in OnDisable (which the engine runs before any destruction), so a frame is
// built without a walk over every object.
template <class T>
class Drawables {
public:
    static std::vector<T*>& list() {
        static std::vector<T*> items;
        return items;
    }
    static void Add(T* item) { list().push_back(item); }
    static void Remove(T* item) { std::erase(list(), item); }
};

}  // namespace engine::detail
