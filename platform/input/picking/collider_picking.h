// Presses on colliders found the usual way: a ray from the main camera through the pointer, cast
// into the physics world. A separate module so that input itself needs neither camera nor physics.
#pragma once

#include "platform/core/math.h"

namespace engine {

class InputSystem;
class SceneObject;

// How a pick treats trigger colliders along the ray.
enum class PickTriggers {
    // Triggers are hit or skipped as the physics world's queriesHitTriggers says.
    AsPhysicsSays,
    // Triggers are never picked: the ray goes on through them to the first solid collider, so
    // that volumes the player cannot see never catch a press.
    PassThrough,
};

// The object of the nearest collider under a screen point (pixels, origin lower left), along the
// main camera's ray up to its far clip plane, with triggers treated as `triggers` says. None
// without a main camera or a physics world.
SceneObject* PickColliderObject(Vec2 screenPoint,
                                PickTriggers triggers = PickTriggers::AsPhysicsSays);

// Makes PickColliderObject, with that trigger policy, the input system's collider picker.
void UseCameraRayPicking(InputSystem& input, PickTriggers triggers = PickTriggers::AsPhysicsSays);

}  // namespace engine
