#include "platform/input/picking/collider_picking.h"

#include "platform/core/scene_object.h"
#include "platform/input/input.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics.h"
#include "platform/render/camera.h"

namespace engine {

namespace {

// How far past a trigger's surface the next ray starts: inside the volume, which rays ignore.
constexpr float kPastTrigger = 1e-3f;
// Bounds the walk through triggers, so that a pile of nested volumes cannot keep it going.
constexpr int kMostTriggers = 64;

}  // namespace

SceneObject* PickColliderObject(Vec2 screenPoint, PickTriggers triggers) {
    Camera* camera = Camera::main();
    if (camera == nullptr) {
        return nullptr;
    }
    const Ray ray = camera->ScreenPointToRay(screenPoint);
    Vec3 origin = ray.origin;
    float remaining = camera->farClipPlane;
    RaycastHit hit;
    for (int i = 0; i < kMostTriggers && remaining > 0.0f; ++i) {
        if (!Physics::Raycast(origin, ray.direction, hit, remaining) || hit.collider == nullptr) {
            return nullptr;
        }
        if (triggers == PickTriggers::AsPhysicsSays || !hit.collider->isTrigger()) {
            return &hit.collider->object();
        }
        origin = hit.point + ray.direction * kPastTrigger;
        remaining -= hit.distance + kPastTrigger;
    }
    return nullptr;
}

void UseCameraRayPicking(InputSystem& input, PickTriggers triggers) {
    input.SetColliderPicker(
        [triggers](Vec2 screenPoint) { return PickColliderObject(screenPoint, triggers); });
}

}  // namespace engine
