// Scene objects: a name, a tag, a layer, an active flag, one transform and a list of components.
#pragma once

#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/ref.h"
#include "platform/core/transform.h"

namespace engine {

class Scene;
class World;
struct OperationArgument;

// Objects are made by the world (CreateObject, Instantiate, scene loads) and freed by it (Destroy
// at the end of the frame, scene unloads). Never delete one yourself.
class SceneObject {
public:
    SceneObject(const SceneObject&) = delete;
    SceneObject& operator=(const SceneObject&) = delete;
    ~SceneObject();

    const std::string& name() const { return name_; }
    void SetName(std::string name);
    const std::string& tag() const { return tag_; }
    void SetTag(std::string tag);
    bool CompareTag(std::string_view tag) const { return tag_ == tag; }
    int layer() const { return layer_; }
    void SetLayer(int layer) { layer_ = layer; }

    // The object's own flag, and whether it and all its ancestors are active (and it is in a
    // scene).
    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const { return activeInHierarchy_; }
    void SetActive(bool active);

    Transform& transform() { return transform_; }
    const Transform& transform() const { return transform_; }
    Scene* scene() const { return scene_; }
    World& world() const { return *world_; }

    // Adds a component. On an object active in the hierarchy its Awake and OnEnable run before this
    // returns.
    template <class T, class... Args>
    T& AddComponent(Args&&... args) {
        static_assert(std::is_base_of_v<Component, T>, "AddComponent needs a Component type");
        auto component = std::make_unique<T>(std::forward<Args>(args)...);
        T& result = *component;
        Attach(std::move(component));
        return result;
    }
    Component& AddComponent(std::unique_ptr<Component> component) {
        return Attach(std::move(component));
    }

    // The first component of type T (or derived from it), or nullptr.
    template <class T>
    T* GetComponent() const {
        static_assert(!std::is_same_v<T, Transform>, "the transform is built in: use transform()");
        for (Component* component : components_) {
            if (auto* match = dynamic_cast<T*>(component)) {
                return match;
            }
        }
        return nullptr;
    }
    template <class T>
    std::vector<T*> GetComponents() const {
        std::vector<T*> result;
        for (Component* component : components_) {
            if (auto* match = dynamic_cast<T*>(component)) {
                result.push_back(match);
            }
        }
        return result;
    }
    // This object, then its descendants depth-first; only active objects unless includeInactive.
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const {
        T* found = nullptr;
        VisitSubtree(includeInactive, [&found](const SceneObject& object) {
            found = object.GetComponent<T>();
            return found == nullptr;
        });
        return found;
    }
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
        std::vector<T*> result;
        VisitSubtree(includeInactive, [&result](const SceneObject& object) {
            for (T* match : object.GetComponents<T>()) {
                result.push_back(match);
            }
            return true;
        });
        return result;
    }
    // This object, then its ancestors; only active objects unless includeInactive.
    template <class T>
    T* GetComponentInParent(bool includeInactive = false) const {
        for (const Transform* t = &transform_; t; t = t->parent()) {
            const SceneObject& object = t->object();
            if (includeInactive || object.activeInHierarchy()) {
                if (T* match = object.GetComponent<T>()) {
                    return match;
                }
            }
        }
        return nullptr;
    }

    std::span<Component* const> components() const { return components_; }

    // Calls the operation registered under `operation` on every component of this object whose type
    // has one (see reflection.h). Returns whether any did.
    bool SendMessage(std::string_view operation);
    bool SendMessage(std::string_view operation, const OperationArgument& argument);

    // Destroy() has been called on it or an ancestor; it goes at the end of the frame.
    bool IsDestroyed() const { return destroyRequested_; }
    detail::Handle handle() const { return handle_; }

private:
    friend class World;
    friend class Transform;

    SceneObject(World& world, std::string name);
    Component& Attach(std::unique_ptr<Component> component);
    // Pre-order walk; `visit` returns false to stop. Skips inactive subtrees unless
    // includeInactive.
    template <class Visit>
    bool VisitSubtree(bool includeInactive, Visit&& visit) const {
        if (!includeInactive && !activeInHierarchy_) {
            return true;
        }
        if (!visit(*this)) {
            return false;
        }
        for (const Transform* child : transform_.children()) {
            if (!child->object().VisitSubtree(includeInactive, visit)) {
                return false;
            }
        }
        return true;
    }

    World* world_;
    std::string name_;
    std::string tag_ = "Untagged";
    int layer_ = 0;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = false;
    bool attached_ = false;  // in a scene (objects being built from a file are not, yet)
    bool destroyRequested_ = false;
    bool destroyHooksDone_ = false;
    std::size_t worldIndex_ = 0;
    Scene* scene_ = nullptr;
    Transform transform_;
    std::vector<Component*> components_;  // owned
    detail::Handle handle_;
};

// Component's forwarding helpers (here, where SceneObject is complete).
template <class T>
T* Component::GetComponent() const {
    return object_->GetComponent<T>();
}
template <class T>
std::vector<T*> Component::GetComponents() const {
    return object_->GetComponents<T>();
}
template <class T>
T* Component::GetComponentInChildren(bool includeInactive) const {
    return object_->GetComponentInChildren<T>(includeInactive);
}
template <class T>
std::vector<T*> Component::GetComponentsInChildren(bool includeInactive) const {
    return object_->GetComponentsInChildren<T>(includeInactive);
}
template <class T>
T* Component::GetComponentInParent(bool includeInactive) const {
    return object_->GetComponentInParent<T>(includeInactive);
}

}  // namespace engine
