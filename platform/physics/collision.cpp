/*
 * Each answer is looked up on the other collider when asked, not stored, so that collider must
 * still exist at the time of the call.
 */
#include "platform/physics/collision.h"

#include "platform/core/scene_object.h"
#include "platform/physics/collider.h"

namespace engine {

SceneObject& Collision::object() const {
    return other_->object();
}
Transform& Collision::transform() const {
    return other_->transform();
}
Rigidbody* Collision::rigidbody() const {
    return other_->attachedRigidbody();
}
bool Collision::CompareTag(std::string_view tag) const {
    return other_->CompareTag(tag);
}

}  // namespace engine
