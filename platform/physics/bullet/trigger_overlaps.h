// Trigger pairs of the Bullet backend, decided by a yes/no overlap test. Bullet would build contact
// manifolds for them, and for a capsule standing inside a box (a character's trigger in its spot)
// run its penetration-depth solver at every step, only for the depth to be thrown away: a trigger
// needs to know whether the shapes touch, nothing more.
#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

#include <btBulletDynamicsCommon.h>

#include "platform/physics/backend.h"
#include "platform/physics/bullet/bodies.h"

namespace engine::physics::bullet {

// Whether two convex shapes touch (distance zero or less), decided as Bullet's contact algorithm
// for the pair decides it, margins included (a box's edges are rounded by its margin): two spheres
// and a sphere against a box in closed form, any other pair by the GJK distance between the shapes'
// cores against the sum of their margins, with no penetration depth worked out when the cores meet.
bool ShapesOverlap(const btConvexShape& a, const btTransform& poseA, const btConvexShape& b,
                   const btTransform& poseB);

// True when either object of a broadphase pair is a trigger.
bool IsTriggerPair(const btCollisionObject& a, const btCollisionObject& b);

// Decides the trigger pairs while Bullet runs its narrowphase, so that they are tested at the
// poses the solid pairs are: where the step began.
class TriggerOverlaps {
public:
    explicit TriggerOverlaps(const Books& books) : books_(books) {}

    // Around each step: Begin empties the step's list, End forgets the pairs it did not meet.
    void Begin();
    void End();
    // One contact for each pair of colliders found overlapping since Begin.
    const std::vector<Contact>& Found() const { return found_; }

    // Called by the dispatcher for each broadphase pair with a trigger on one side that Bullet
    // would have tested. A pair of single shapes that both stand exactly where they stood when it
    // was last tested keeps its answer.
    void Test(const btCollisionObject& a, const btCollisionObject& b);

private:
    struct Key {
        const btCollisionObject* a;
        const btCollisionObject* b;
        bool operator==(const Key&) const = default;
    };
    struct KeyHash {
        std::size_t operator()(const Key& key) const {
            return std::hash<const void*>()(key.a) * 31 ^ std::hash<const void*>()(key.b);
        }
    };
    // What a pair of single shapes was tested with, so that a changed or recycled object is never
    // taken for the one that was tested.
    struct Answer {
        ColliderHandle a = kNoHandle;
        ColliderHandle b = kNoHandle;
        const btCollisionShape* shapeA = nullptr;
        const btCollisionShape* shapeB = nullptr;
        btTransform poseA;
        btTransform poseB;
        bool overlap = false;
        std::uint64_t seen = 0;  // the last step that met the pair
    };

    bool SingleOverlap(const btCollisionObject& a, ColliderHandle ha, const btCollisionObject& b,
                       ColliderHandle hb);

    const Books& books_;
    std::unordered_map<Key, Answer, KeyHash> answers_;
    std::vector<Contact> found_;
    std::uint64_t step_ = 0;
};

// The backend's dispatcher: trigger pairs go to TriggerOverlaps instead of a contact algorithm,
// every other pair to Bullet's default.
class Dispatcher final : public btCollisionDispatcher {
public:
    Dispatcher(btCollisionConfiguration* configuration, TriggerOverlaps& triggers);

private:
    static void NearCallback(btBroadphasePair& pair, btCollisionDispatcher& dispatcher,
                             const btDispatcherInfo& info);

    TriggerOverlaps& triggers_;
};

}  // namespace engine::physics::bullet
