/*
 * Changes a scene object's name, tag and active flag, takes in its components and passes named
 * operations on to them. SetActive and Attach alter only the object itself until it is attached;
 * after that they also call the world. Components handed to Attach belong to the object, and its
 * destructor deletes those still listed.
 */
#include "platform/core/scene_object.h"

#include "platform/core/reflection.h"
#include "platform/core/world.h"

namespace engine {

SceneObject::SceneObject(World& world, std::string name)
    : world_(&world), name_(std::move(name)), transform_(*this), handle_(detail::AcquireHandle()) {}

SceneObject::~SceneObject() {
    // The world has retired and freed the components of an attached object; an object discarded
    // while being built never ran a hook.
    for (Component* component : components_) {
        delete component;
    }
    detail::ReleaseHandle(handle_);
}

void SceneObject::SetName(std::string name) {
    name_ = std::move(name);
    world_->StructureChanged();
}

void SceneObject::SetTag(std::string tag) {
    tag_ = std::move(tag);
    world_->StructureChanged();
}

void SceneObject::SetActive(bool active) {
    if (activeSelf_ == active) {
        return;
    }
    activeSelf_ = active;
    if (!attached_) {
        return;
    }
    const Transform* parent = transform_.parent();
    // A root counts as having an active parent. Switching on a child of an inactive parent gives
    // false, which equals the old state, so the world is not called.
    const bool now = active && (parent ? parent->object().activeInHierarchy_ : true);
    if (now != activeInHierarchy_) {
        world_->SetActiveInHierarchy(*this, now);
    }
}

Component& SceneObject::Attach(std::unique_ptr<Component> component) {
    Component* raw = component.release();
    raw->object_ = this;
    components_.push_back(raw);
    if (attached_) {
        world_->OnComponentAttached(*raw);
    }
    return *raw;
}

bool SceneObject::SendMessage(std::string_view operation) {
    return SendMessage(operation, OperationArgument());
}

bool SceneObject::SendMessage(std::string_view operation, const OperationArgument& argument) {
    bool any = false;
    // By index: the operation may add components.
    for (std::size_t i = 0; i < components_.size(); ++i) {
        // The size is read again on each pass, so a component added by an earlier call gets the
        // operation too.
        Component& component = *components_[i];
        if (const OperationInfo* info = TypeRegistry::FindOperation(component, operation)) {
            info->call(component, argument);
            any = true;
        }
    }
    return any;
}

}  // namespace engine
