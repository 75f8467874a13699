/*
 * Finds the collider behind a Bullet object and keeps a body's triggers at its pose.
 */
#include "platform/physics/bullet/bodies.h"

#include "platform/physics/bullet/convert.h"

namespace engine::physics::bullet {

// A body's own object has user index 0, so the child index picks the solid. A lone solid may stand
// in for the compound and have no usable child index; it is then the answer.
ColliderHandle Books::ColliderOf(const btCollisionObject& object, int child) const {
    if (object.getUserIndex() != 0) {
        return static_cast<ColliderHandle>(object.getUserIndex());
    }
    const Body& body = bodies[static_cast<BodyHandle>(object.getUserIndex2())];
    if (child >= 0 && static_cast<std::size_t>(child) < body.solids.size()) {
        return body.solids[static_cast<std::size_t>(child)];
    }
    return body.solids.size() == 1 ? body.solids.front() : kNoHandle;
}

void Books::PlaceTriggers(btCollisionWorld& world, const Body& body) {
    for (ColliderHandle h : body.triggers) {
        Collider& c = colliders[h];
        Place(*c.object, body.rigid->getWorldTransform() * ToBt(c.desc.pose));
        // The world's step skips kinematic objects when refreshing bounds, so it must happen here.
        world.updateSingleAabb(c.object.get());
    }
}

void Place(btCollisionObject& object, const btTransform& pose) {
    object.setWorldTransform(pose);
    object.setInterpolationWorldTransform(pose);
}

}  // namespace engine::physics::bullet
