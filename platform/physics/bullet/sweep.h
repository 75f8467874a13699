// The Bullet backend's sweep of a dynamic body along one step's motion (sweep.cpp says why).
#pragma once

#include <vector>

#include <btBulletDynamicsCommon.h>

#include "platform/physics/backend.h"
#include "platform/physics/bullet/bodies.h"

namespace engine::physics::bullet {

class Sweeper {
public:
    Sweeper(Books& books, btCollisionWorld& world) : books_(books), world_(world) {}

    // Casts each collider of the dynamic body from where the step began to where it ended. Solids
    // that the body runs into stop it at the first touch (the next step's contact then responds);
    // every trigger pair met before that point is appended to `contacts`. A pair already in
    // `contacts` (it touched as the step began) is not cast again: a trigger could only be found
    // once more, and the step's contact solver kept the body out of a solid it touched.
    void Sweep(BodyHandle body, std::vector<Contact>& contacts);

private:
    struct SweepHit {
        Contact contact;
        btScalar fraction = 1;
        bool blocks = false;  // a solid that stops the swept solid collider
    };
    struct SweepCollector;
    struct Candidates final : btBroadphaseAabbCallback {
        bool process(const btBroadphaseProxy* proxy) override {
            objects.push_back(static_cast<const btCollisionObject*>(proxy->m_clientObject));
            return true;
        }
        std::vector<const btCollisionObject*> objects;
    };

    void SweepCollider(BodyHandle body, ColliderHandle handle, const btTransform& from,
                       const btTransform& to, bool blocking);
    // The other collision objects whose bounds the swept collider's path crosses.
    void FindCandidates(const btVector3& low, const btVector3& high);
    // Whether `other` can matter to the swept collider: a trigger on either side not yet known to
    // touch, or a solid it may run into.
    bool Wanted(BodyHandle body, ColliderHandle handle, bool sweptTrigger, bool blocking,
                const btCollisionObject& other) const;
    bool Known(ColliderHandle a, const btCollisionObject& other) const;
    // Whether a sphere of radius `bound` whose centre moves from `from` to `to` touches any of
    // `other`'s shapes: when it does not, nothing that the sphere holds all the way can either,
    // and the general cast would find nothing.
    bool MayMeet(Vec3 from, Vec3 to, float bound, const btCollisionObject& other) const;

    Books& books_;
    btCollisionWorld& world_;
    std::vector<SweepHit> hits_;
    Candidates candidates_;
    // The pairs of the step's contacts so far, smaller handle first, sorted.
    std::vector<std::pair<ColliderHandle, ColliderHandle>> known_;
};

}  // namespace engine::physics::bullet
