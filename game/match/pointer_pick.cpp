/*
 * Steps a ray from the main camera past trigger colliders until it meets a solid one.
 */
#include "game/match/pointer_pick.h"

#include "platform/core/scene_object.h"
#include "platform/physics/physics.h"
#include "platform/render/camera.h"

namespace match {

engine::SceneObject* ObjectUnderPointer(engine::Vec2 screenPoint) {
    const engine::Camera* camera = engine::Camera::main();
    if (camera == nullptr) {
        return nullptr;
    }
    const engine::Ray ray = camera->ScreenPointToRay(screenPoint);
    engine::Vec3 origin = ray.origin;
    engine::RaycastHit hit;
    // Bounded, so that a pile of nested volumes cannot keep it going.
    for (int i = 0; i < 64 && engine::Physics::Raycast(origin, ray.direction, hit); ++i) {
        if (!hit.collider->isTrigger()) {
            return &hit.collider->object();
        }
        // Restarts a thousandth of a unit beyond the hit, so that the next cast does not begin on
        // the same trigger surface.
        origin = hit.point + ray.direction * 1e-3f;
    }
    return nullptr;
}

}  // namespace match
