// The Bullet backend's books of its bodies and colliders, shared by the backend and its sweep.
// Every collision object carries: user index = collider handle (0 for a body's compound),
// user index 2 = body handle (0 when static), user index 3 = the flags below.
#pragma once

#include <memory>
#include <vector>

#include <btBulletDynamicsCommon.h>

#include "platform/physics/backend.h"
#include "platform/physics/slot_table.h"

namespace engine::physics::bullet {

inline constexpr int kFlagTrigger = 1;
inline constexpr int kFlagDynamic = 2;  // belongs to a body that is not kinematic

struct Body {
    float mass = 1.0f;
    bool kinematic = false;
    bool useGravity = true;
    std::unique_ptr<btCompoundShape> compound;
    std::unique_ptr<btRigidBody> rigid;
    std::vector<ColliderHandle> solids;    // by compound child index
    std::vector<ColliderHandle> triggers;  // objects that follow the body
    btTransform start = btTransform::getIdentity();
    float smallestExtent = 0;  // of all its colliders: what the sweep is measured against
};

struct Collider {
    ColliderDesc desc;
    std::unique_ptr<btConvexShape> shape;
    std::unique_ptr<btCollisionObject> object;  // static colliders and a body's triggers
    int child = -1;                             // a body's solid colliders
};

struct Books {
    SlotTable<Body> bodies{"body"};
    SlotTable<Collider> colliders{"collider"};

    // The collider of `object` (its compound child `child` for a body's solids), or none.
    ColliderHandle ColliderOf(const btCollisionObject& object, int child) const;
    // Moves a body's trigger objects to follow it.
    void PlaceTriggers(btCollisionWorld& world, const Body& body);
};

// A moving object's bounds cover its interpolation transform too; both are kept the same so that
// the bounds are the object's own.
void Place(btCollisionObject& object, const btTransform& pose);

// The order of the contact list: by slot, which is the order of creation for live colliders.
inline bool HandleBefore(ColliderHandle a, ColliderHandle b) {
    return SlotTable<Collider>::IndexOf(a) < SlotTable<Collider>::IndexOf(b);
}

}  // namespace engine::physics::bullet
