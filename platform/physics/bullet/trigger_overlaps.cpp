#include "platform/physics/bullet/trigger_overlaps.h"

#include <algorithm>
#include <optional>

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

// The distance from a point to the core of a sphere, box or capsule (the shape less its margin:
// a sphere's centre, a box's inner box, a capsule's segment), or nothing for another shape.
std::optional<btScalar> DistanceToCore(const btVector3& point, const btConvexShape& shape,
                                       const btTransform& pose) {
    const btVector3 local = pose.invXform(point);
    btVector3 closest(0, 0, 0);
    switch (shape.getShapeType()) {
        case SPHERE_SHAPE_PROXYTYPE:
            break;
        case BOX_SHAPE_PROXYTYPE: {
            const btVector3& half =
                static_cast<const btBoxShape&>(shape).getHalfExtentsWithoutMargin();
            closest = local;
            closest.setMax(-half);
            closest.setMin(half);
            break;
        }
        case CAPSULE_SHAPE_PROXYTYPE: {
            const auto& capsule = static_cast<const btCapsuleShape&>(shape);
            const int axis = capsule.getUpAxis();
            closest[axis] =
                btClamped(local[axis], -capsule.getHalfHeight(), capsule.getHalfHeight());
            break;
        }
        default:
            return std::nullopt;
    }
    return (local - closest).length();
}

// Whether some point of `a`'s core (its centre, a capsule's segment ends) lies within `reach` of
// `b`'s core: then the cores are that close.
bool CoreWithin(const btConvexShape& a, const btTransform& poseA, const btConvexShape& b,
                const btTransform& poseB, btScalar reach) {
    const auto within = [&](const btVector3& point) {
        const std::optional<btScalar> distance = DistanceToCore(point, b, poseB);
        return distance && *distance <= reach;
    };
    if (within(poseA.getOrigin())) {
        return true;
    }
    if (a.getShapeType() != CAPSULE_SHAPE_PROXYTYPE) {
        return false;
    }
    const auto& capsule = static_cast<const btCapsuleShape&>(a);
    btVector3 end(0, 0, 0);
    end[capsule.getUpAxis()] = capsule.getHalfHeight();
    return within(poseA * end) || within(poseA * -end);
}

// Whether two boxes of these half extents overlap: no separating axis among their face normals
// and the cross products of their edges.
bool BoxesOverlap(const btVector3& a, const btTransform& poseA, const btVector3& b,
                  const btTransform& poseB) {
    // B's axes and centre in A's frame; the small term keeps near-parallel edges from making an
    // axis of nothing that separates by rounding.
    const btMatrix3x3 r = poseA.getBasis().transposeTimes(poseB.getBasis());
    const btVector3 t = poseA.invXform(poseB.getOrigin());
    btMatrix3x3 size;
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            size[i][j] = btFabs(r[i][j]) + btScalar(1e-6);
        }
    }
    for (int i = 0; i < 3; ++i) {
        if (btFabs(t[i]) > a[i] + size[i].dot(b)) {
            return false;
        }
    }
    for (int j = 0; j < 3; ++j) {
        const btScalar along = t[0] * r[0][j] + t[1] * r[1][j] + t[2] * r[2][j];
        if (btFabs(along) > a[0] * size[0][j] + a[1] * size[1][j] + a[2] * size[2][j] + b[j]) {
            return false;
        }
    }
    for (int i = 0; i < 3; ++i) {
        const int i1 = (i + 1) % 3;
        const int i2 = (i + 2) % 3;
        for (int j = 0; j < 3; ++j) {
            const int j1 = (j + 1) % 3;
            const int j2 = (j + 2) % 3;
            const btScalar ra = a[i1] * size[i2][j] + a[i2] * size[i1][j];
            const btScalar rb = b[j1] * size[i][j2] + b[j2] * size[i][j1];
            if (btFabs(t[i2] * r[i1][j] - t[i1] * r[i2][j]) > ra + rb) {
                return false;
            }
        }
    }
    return true;
}

// The radius of a sphere about the shape's origin that holds the whole shape, margin included.
btScalar BoundingRadius(const btConvexShape& shape) {
    btVector3 centre;
    btScalar radius;
    shape.getBoundingSphere(centre, radius);
    return centre.length() + radius;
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
    // Answers that need no search. A centre within the margins of the other's core means the
    // cores are that close (a character's capsule standing in its spot, a shard inside a volume).
    // Two boxes whose cores overlap do; when even the whole boxes (which hold the rounded edges)
    // are apart, they do not. Bounding spheres apart mean the shapes are.
    const btScalar margins = a.getMargin() + b.getMargin();
    if (CoreWithin(a, poseA, b, poseB, margins) || CoreWithin(b, poseB, a, poseA, margins)) {
        return true;
    }
    if (typeA == BOX_SHAPE_PROXYTYPE && typeB == BOX_SHAPE_PROXYTYPE) {
        const btVector3& coreA = static_cast<const btBoxShape&>(a).getHalfExtentsWithoutMargin();
        const btVector3& coreB = static_cast<const btBoxShape&>(b).getHalfExtentsWithoutMargin();
        if (BoxesOverlap(coreA, poseA, coreB, poseB)) {
            return true;
        }
        const btVector3 growA(a.getMargin(), a.getMargin(), a.getMargin());
        const btVector3 growB(b.getMargin(), b.getMargin(), b.getMargin());
        if (!BoxesOverlap(coreA + growA, poseA, coreB + growB, poseB)) {
            return false;
        }
    }
    const btScalar reach = BoundingRadius(a) + BoundingRadius(b);
    if ((poseA.getOrigin() - poseB.getOrigin()).length2() > reach * reach) {
        return false;
    }
    // Distance works on the cores (the shapes less their margins) and says so when they meet.
    btGjkEpaSolver2::sResults result;
    const btVector3 guess = poseB.getOrigin() - poseA.getOrigin();
    if (!btGjkEpaSolver2::Distance(&a, poseA, &b, poseB, guess, result)) {
        return true;
    }
    return result.distance <= margins;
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
