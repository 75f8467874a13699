// Presses on colliders found the usual way: a ray from the main camera through the pointer, cast
// into the physics world. A separate module so that input itself needs neither camera nor physics.
#pragma once

#include "platform/core/math.h"

namespace engine {

class InputSystem;
class SceneObject;

// The object of the nearest collider under a screen point (pixels, origin lower left), along the
// main camera's ray; triggers count as the physics world's queriesHitTriggers says. None without
// a main camera or a physics world.
SceneObject* PickColliderObject(Vec2 screenPoint);

// Makes PickColliderObject the input system's collider picker.
void UseCameraRayPicking(InputSystem& input);

}  // namespace engine
