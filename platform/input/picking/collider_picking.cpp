#include "platform/input/picking/collider_picking.h"

#include "platform/core/scene_object.h"
#include "platform/input/input.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics.h"
#include "platform/render/camera.h"

namespace engine {

SceneObject* PickColliderObject(Vec2 screenPoint) {
    Camera* camera = Camera::main();
    if (camera == nullptr) {
        return nullptr;
    }
    Ray ray = camera->ScreenPointToRay(screenPoint);
    RaycastHit hit;
    if (!Physics::Raycast(ray.origin, ray.direction, hit, camera->farClipPlane) ||
        hit.collider == nullptr) {
        return nullptr;
    }
    return &hit.collider->object();
}

void UseCameraRayPicking(InputSystem& input) {
    input.SetColliderPicker(&PickColliderObject);
}

}  // namespace engine
