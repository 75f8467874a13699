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
    // every trigger pair met before that point is appended to `contacts`.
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

    Books& books_;
    btCollisionWorld& world_;
    std::vector<SweepHit> hits_;
    Candidates candidates_;
};

}  // namespace engine::physics::bullet
