// Physics as game code reaches it: the settings and queries of the current world's physics.
#pragma once

#include <limits>

#include "platform/core/math.h"
#include "platform/physics/collider.h"
#include "platform/physics/collision.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"

namespace engine {

// Each call goes to PhysicsWorld::Current(). Without a physics world, gravity reads as the default,
// setters log a warning and rays hit nothing.
class Physics {
public:
    static Vec3 gravity();
    static void SetGravity(Vec3 gravity);
    static bool queriesHitTriggers();
    static void SetQueriesHitTriggers(bool hit);

    // See PhysicsWorld::Raycast. `hit` is written only when something is hit.
    static bool Raycast(Vec3 origin, Vec3 direction, RaycastHit& hit,
                        float maxDistance = std::numeric_limits<float>::infinity());
    static bool Raycast(Vec3 origin, Vec3 direction,
                        float maxDistance = std::numeric_limits<float>::infinity());
    // See PhysicsWorld::SphereCast. `hit` is written only when something is hit.
    static bool SphereCast(Vec3 origin, float radius, Vec3 direction, RaycastHit& hit,
                           float maxDistance = std::numeric_limits<float>::infinity());
};

// Opens a ray burst on the current physics world for its lifetime (PhysicsWorld::BeginRayBurst):
// the rays cast meanwhile see the scene as it stood at the first of them. Nothing without a
// physics world.
class RayBurst {
public:
    RayBurst();
    // A burst whose rays and sphere casts stay within the box from `low` to `high`
    // (PhysicsWorld::BeginRayBurst(low, high)).
    RayBurst(Vec3 low, Vec3 high);
    ~RayBurst();
    RayBurst(const RayBurst&) = delete;
    RayBurst& operator=(const RayBurst&) = delete;

private:
    PhysicsWorld* world_;
};

// Registers Rigidbody, BoxCollider, SphereCollider and CapsuleCollider with their fields for scene
// and template files.
void RegisterPhysicsTypes();

}  // namespace engine
