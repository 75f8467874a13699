/*
 * Forwards static calls to the physics of the current world, which is looked up anew on each call,
 * so nothing here goes stale when worlds change. Queries quietly fall back to a default or a miss
 * when there is none, while setters go through WorldOrWarn. RayBurst differs: it keeps the world
 * it opened on, because the begin and the end must reach the same one.
 */
#include "platform/physics/physics.h"

#include "platform/core/log.h"

namespace engine {
namespace {

// Returns nullptr after warning, so a setter only has to skip its work.
PhysicsWorld* WorldOrWarn(const char* what) {
    PhysicsWorld* world = PhysicsWorld::Current();
    if (world == nullptr) {
        Log::Warning(std::string("Physics: ") + what + " ignored, the world has no physics");
    }
    return world;
}

}  // namespace

Vec3 Physics::gravity() {
    const PhysicsWorld* world = PhysicsWorld::Current();
    return world != nullptr ? world->gravity() : physics::DefaultGravity();
}

void Physics::SetGravity(Vec3 gravity) {
    if (PhysicsWorld* world = WorldOrWarn("gravity")) {
        world->SetGravity(gravity);
    }
}

bool Physics::queriesHitTriggers() {
    const PhysicsWorld* world = PhysicsWorld::Current();
    // Reads as true without a world.
    return world == nullptr || world->queriesHitTriggers();
}

void Physics::SetQueriesHitTriggers(bool hit) {
    if (PhysicsWorld* world = WorldOrWarn("queriesHitTriggers")) {
        world->SetQueriesHitTriggers(hit);
    }
}

bool Physics::Raycast(Vec3 origin, Vec3 direction, RaycastHit& hit, float maxDistance) {
    PhysicsWorld* world = PhysicsWorld::Current();
    if (world == nullptr) {
        return false;
    }
    const auto found = world->Raycast(origin, direction, maxDistance);
    if (found) {
        hit = *found;
    }
    return found.has_value();
}

bool Physics::SphereCast(Vec3 origin, float radius, Vec3 direction, RaycastHit& hit,
                         float maxDistance) {
    PhysicsWorld* world = PhysicsWorld::Current();
    if (world == nullptr) {
        return false;
    }
    const auto found = world->SphereCast(origin, radius, direction, maxDistance);
    if (found) {
        hit = *found;
    }
    return found.has_value();
}

bool Physics::Raycast(Vec3 origin, Vec3 direction, float maxDistance) {
    RaycastHit hit;
    return Raycast(origin, direction, hit, maxDistance);
}

RayBurst::RayBurst() : world_(PhysicsWorld::Current()) {
    if (world_ != nullptr) {
        world_->BeginRayBurst();
    }
}

// Bursts may nest, and the world takes a box only when no other burst is open: the box of an inner
// burst is ignored, and its rays must keep to the outer one's.
RayBurst::RayBurst(Vec3 low, Vec3 high) : world_(PhysicsWorld::Current()) {
    if (world_ != nullptr) {
        world_->BeginRayBurst(low, high);
    }
}

RayBurst::~RayBurst() {
    // The world may have gone first when a burst outlives it; only a live one is told.
    if (world_ != nullptr && world_ == PhysicsWorld::Current()) {
        world_->EndRayBurst();
    }
}

}  // namespace engine
