#include "platform/physics/bullet/trigger_overlaps.h"

#include <algorithm>

#include <BulletCollision/NarrowPhaseCollision/btGjkEpa2.h>

#include "platform/physics/bullet/convert.h"

namespace engine::physics::bullet {
namespace {

// Bullet's sphere-box algorithm: the sphere's centre against the box's core (its extents less the
// margin), with the margin added back to the radius, so the box's edges are rounded by it.
bool SphereBox(const btSphereShape& sphere, const btTransform& spherePose, const btBoxShape& box,
               const btTransform& boxPose) {
    const btVector3 centre = boxPose.invXform(spherePose.getOrigin());
    const btVector3& half = box.getHalfExtentsWithoutMargin();
    btVector3 closest = centre;
    closest.setMax(-half);
    closest.setMin(half);
    const btScalar reach = sphere.getRadius() + box.getMargin();
    return (centre - closest).length2() <= reach * reach;
}

}  // namespace

bool ShapesOverlap(const btConvexShape& a, const btTransform& poseA, const btConvexShape& b,
                   const btTransform& poseB) {
    const int typeA = a.getShapeType();
    const int typeB = b.getShapeType();
    if (typeA == SPHERE_SHAPE_PROXYTYPE && typeB == SPHERE_SHAPE_PROXYTYPE) {
        const btScalar reach = static_cast<const btSphereShape&>(a).getRadius() +
                               static_cast<const btSphereShape&>(b).getRadius();
        return (poseA.getOrigin() - poseB.getOrigin()).length2() <= reach * reach;
    }
    if (typeA == SPHERE_SHAPE_PROXYTYPE && typeB == BOX_SHAPE_PROXYTYPE) {
        return SphereBox(static_cast<const btSphereShape&>(a), poseA,
                         static_cast<const btBoxShape&>(b), poseB);
    }
    if (typeA == BOX_SHAPE_PROXYTYPE && typeB == SPHERE_SHAPE_PROXYTYPE) {
        return SphereBox(static_cast<const btSphereShape&>(b), poseB,
                         static_cast<const btBoxShape&>(a), poseA);
    }
    // Distance works on the cores (the shapes less their margins) and says so when they meet.
    btGjkEpaSolver2::sResults result;
    const btVector3 guess = poseB.getOrigin() - poseA.getOrigin();
    if (!btGjkEpaSolver2::Distance(&a, poseA, &b, poseB, guess, result)) {
        return true;
    }
    return result.distance <= a.getMargin() + b.getMargin();
}

bool IsTriggerPair(const btCollisionObject& a, const btCollisionObject& b) {
    return ((a.getUserIndex3() | b.getUserIndex3()) & kFlagTrigger) != 0;
}

void TriggerOverlaps::Begin() {
    ++step_;
    found_.clear();
}

void TriggerOverlaps::End() {
    std::erase_if(answers_, [this](const auto& entry) { return entry.second.seen != step_; });
}

void TriggerOverlaps::Test(const btCollisionObject& a, const btCollisionObject& b) {
    const btCollisionShape* shapeA = a.getCollisionShape();
    const btCollisionShape* shapeB = b.getCollisionShape();
    const auto found = [&](ColliderHandle ha, ColliderHandle hb, const btTransform& poseB) {
        found_.push_back({ha, hb, FromBt(poseB.getOrigin()), Vec3(0.0f, 1.0f, 0.0f)});
    };
    if (!shapeA->isCompound() && !shapeB->isCompound()) {
        const ColliderHandle ha = books_.ColliderOf(a, -1);
        const ColliderHandle hb = books_.ColliderOf(b, -1);
        if (ha != kNoHandle && hb != kNoHandle && SingleOverlap(a, ha, b, hb)) {
            found(ha, hb, b.getWorldTransform());
        }
        return;
    }
    // A body of several solids: each of its shapes against the other side's, at every step (rare
    // in a level, so not remembered).
    const auto leaves = [this](const btCollisionObject& object, auto&& visit) {
        const btCollisionShape* shape = object.getCollisionShape();
        if (!shape->isCompound()) {
            visit(static_cast<const btConvexShape&>(*shape), object.getWorldTransform(),
                  books_.ColliderOf(object, -1));
            return;
        }
        const auto& compound = static_cast<const btCompoundShape&>(*shape);
        for (int i = 0; i < compound.getNumChildShapes(); ++i) {
            visit(static_cast<const btConvexShape&>(*compound.getChildShape(i)),
                  object.getWorldTransform() * compound.getChildTransform(i),
                  books_.ColliderOf(object, i));
        }
    };
    leaves(a, [&](const btConvexShape& sa, const btTransform& pa, ColliderHandle ha) {
        leaves(b, [&](const btConvexShape& sb, const btTransform& pb, ColliderHandle hb) {
            if (ha != kNoHandle && hb != kNoHandle && ShapesOverlap(sa, pa, sb, pb)) {
                found(ha, hb, pb);
            }
        });
    });
}

bool TriggerOverlaps::SingleOverlap(const btCollisionObject& a, ColliderHandle ha,
                                    const btCollisionObject& b, ColliderHandle hb) {
    Answer& answer = answers_[Key{&a, &b}];
    const bool same =
        answer.seen != 0 && answer.a == ha && answer.b == hb &&
        answer.shapeA == a.getCollisionShape() && answer.shapeB == b.getCollisionShape() &&
        answer.poseA == a.getWorldTransform() && answer.poseB == b.getWorldTransform();
    answer.seen = step_;
    if (same) {
        return answer.overlap;
    }
    answer.a = ha;
    answer.b = hb;
    answer.shapeA = a.getCollisionShape();
    answer.shapeB = b.getCollisionShape();
    answer.poseA = a.getWorldTransform();
    answer.poseB = b.getWorldTransform();
    answer.overlap =
        ShapesOverlap(static_cast<const btConvexShape&>(*a.getCollisionShape()), answer.poseA,
                      static_cast<const btConvexShape&>(*b.getCollisionShape()), answer.poseB);
    return answer.overlap;
}

Dispatcher::Dispatcher(btCollisionConfiguration* configuration, TriggerOverlaps& triggers)
    : btCollisionDispatcher(configuration), triggers_(triggers) {
    setNearCallback(&Dispatcher::NearCallback);
}

void Dispatcher::NearCallback(btBroadphasePair& pair, btCollisionDispatcher& dispatcher,
                              const btDispatcherInfo& info) {
    const auto& a = *static_cast<const btCollisionObject*>(pair.m_pProxy0->m_clientObject);
    const auto& b = *static_cast<const btCollisionObject*>(pair.m_pProxy1->m_clientObject);
    if (!IsTriggerPair(a, b)) {
        btCollisionDispatcher::defaultNearCallback(pair, dispatcher, info);
        return;
    }
    // The same gate the default callback applies before it tests a pair.
    if (dispatcher.needsCollision(&a, &b)) {
        static_cast<Dispatcher&>(dispatcher).triggers_.Test(a, b);
    }
}

}  // namespace engine::physics::bullet
