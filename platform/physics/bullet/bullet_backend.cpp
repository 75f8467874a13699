// Bullet backend. Solid colliders of a body are children of one compound shape; trigger colliders
// of a body are separate objects without contact response that follow the body. Contacts are read
// from Bullet's persistent manifolds, and a dynamic body's colliders are also swept along each
// step's motion so that nothing thin is skipped.
#include "platform/physics/bullet/bullet_backend.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include <btBulletDynamicsCommon.h>

#include "platform/physics/bullet/convert.h"

namespace engine::physics {
namespace {

using bullet::FromBt;
using bullet::ToBt;

// Every collision object carries: user index = collider handle (0 for a body's compound),
// user index 2 = body handle (0 when static), user index 3 = the flags below.
constexpr int kFlagTrigger = 1;
constexpr int kFlagDynamic = 2;  // belongs to a body that is not kinematic

// Solid contacts count as touching up to this gap, which absorbs the solver's resting jitter.
constexpr btScalar kTouchSlop = 0.005f;
constexpr float kFriction = 0.6f;
constexpr float kAngularDamping = 0.05f;

bool PairNeeded(const btCollisionObject& a, const btCollisionObject& b) {
    const int bodyA = a.getUserIndex2();
    const int bodyB = b.getUserIndex2();
    if (bodyA != 0 && bodyA == bodyB) {
        return false;
    }
    const int flags = a.getUserIndex3() | b.getUserIndex3();
    const bool anyBody = bodyA != 0 || bodyB != 0;
    return (flags & kFlagDynamic) != 0 || ((flags & kFlagTrigger) != 0 && anyBody);
}

struct PairFilter final : btOverlapFilterCallback {
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
        return PairNeeded(*static_cast<const btCollisionObject*>(p0->m_clientObject),
                          *static_cast<const btCollisionObject*>(p1->m_clientObject));
    }
};

std::unique_ptr<btConvexShape> MakeShape(const ShapeDesc& desc) {
    switch (desc.type) {
        case ShapeType::Box: {
            auto box = std::make_unique<btBoxShape>(ToBt(desc.halfExtents));
            // Bullet keeps the margin inside a box's extents; a thin box needs a thin margin.
            const float smallest =
                std::min({desc.halfExtents.x, desc.halfExtents.y, desc.halfExtents.z});
            box->setMargin(std::min(0.04f, 0.25f * smallest));
            return box;
        }
        case ShapeType::Sphere:
            return std::make_unique<btSphereShape>(desc.radius);
        case ShapeType::Capsule: {
            const float cylinder = std::max(0.0f, desc.height - 2.0f * desc.radius);
            if (desc.axis == 0) {
                return std::make_unique<btCapsuleShapeX>(desc.radius, cylinder);
            }
            if (desc.axis == 2) {
                return std::make_unique<btCapsuleShapeZ>(desc.radius, cylinder);
            }
            return std::make_unique<btCapsuleShape>(desc.radius, cylinder);
        }
    }
    return nullptr;
}

float SmallestExtent(const ShapeDesc& desc) {
    if (desc.type == ShapeType::Box) {
        return std::min({desc.halfExtents.x, desc.halfExtents.y, desc.halfExtents.z});
    }
    return desc.radius;
}

bool Contains(const ShapeDesc& shape, const btTransform& pose, const btVector3& point) {
    const btVector3 p = pose.invXform(point);
    switch (shape.type) {
        case ShapeType::Box:
            return std::abs(p.x()) <= shape.halfExtents.x &&
                   std::abs(p.y()) <= shape.halfExtents.y && std::abs(p.z()) <= shape.halfExtents.z;
        case ShapeType::Sphere:
            return p.length2() <= shape.radius * shape.radius;
        case ShapeType::Capsule: {
            const btScalar half = std::max(0.0f, 0.5f * shape.height - shape.radius);
            btVector3 q = p;
            q[shape.axis] -= std::clamp(p[shape.axis], -half, half);
            return q.length2() <= shape.radius * shape.radius;
        }
    }
    return false;
}

class BulletBackend final : public Backend {
public:
    BulletBackend()
        : dispatcher_(&configuration_),
          world_(&dispatcher_, &broadphase_, &solver_, &configuration_) {
        broadphase_.getOverlappingPairCache()->setOverlapFilterCallback(&filter_);
        world_.setGravity(btVector3(0, -11.8f, 0));
    }

    ~BulletBackend() override {
        for (Collider& c : colliders_) {
            if (c.used && c.object) {
                world_.removeCollisionObject(c.object.get());
            }
        }
        for (Body& b : bodies_) {
            if (b.used) {
                world_.removeRigidBody(b.rigid.get());
            }
        }
    }

    BulletBackend(const BulletBackend&) = delete;
    BulletBackend& operator=(const BulletBackend&) = delete;

    void SetGravity(Vec3 gravity) override { world_.setGravity(ToBt(gravity)); }

    BodyHandle CreateBody(const BodyDesc& desc) override {
        const BodyHandle handle = Allocate(bodies_, freeBodies_);
        Body& body = bodies_[handle - 1];
        body = Body{};
        body.used = true;
        body.mass = std::max(desc.mass, 1e-6f);
        body.kinematic = desc.kinematic;
        body.useGravity = desc.useGravity;
        body.compound = std::make_unique<btCompoundShape>(false, 0);
        btRigidBody::btRigidBodyConstructionInfo info(0, nullptr, body.compound.get());
        info.m_startWorldTransform = ToBt(desc.pose);
        info.m_friction = kFriction;
        info.m_angularDamping = kAngularDamping;
        body.rigid = std::make_unique<btRigidBody>(info);
        body.rigid->setUserIndex(0);
        body.rigid->setUserIndex2(static_cast<int>(handle));
        body.rigid->setActivationState(DISABLE_DEACTIVATION);
        ApplyKind(body);
        world_.addRigidBody(body.rigid.get());
        return handle;
    }

    void DestroyBody(BodyHandle handle) override {
        Body& body = bodies_[handle - 1];
        world_.removeRigidBody(body.rigid.get());
        body = Body{};
        freeBodies_.push_back(handle);
    }

    void SetBodyMass(BodyHandle handle, float mass) override {
        Body& body = bodies_[handle - 1];
        body.mass = std::max(mass, 1e-6f);
        UpdateMass(body);
    }

    void SetBodyKinematic(BodyHandle handle, bool kinematic) override {
        Body& body = bodies_[handle - 1];
        if (body.kinematic == kinematic) {
            return;
        }
        body.kinematic = kinematic;
        // Re-adding drops the cached pairs, which the pair filter decided for the old kind.
        world_.removeRigidBody(body.rigid.get());
        ApplyKind(body);
        world_.addRigidBody(body.rigid.get());
        for (ColliderHandle h : body.triggers) {
            Collider& c = colliders_[h - 1];
            world_.removeCollisionObject(c.object.get());
            c.object->setUserIndex3(ObjectFlags(c));
            world_.addCollisionObject(c.object.get());
        }
    }

    void SetBodyUseGravity(BodyHandle handle, bool useGravity) override {
        Body& body = bodies_[handle - 1];
        body.useGravity = useGravity;
        ApplyGravity(body);
    }

    void SetBodyPose(BodyHandle handle, const Pose& pose) override {
        Body& body = bodies_[handle - 1];
        const btTransform t = ToBt(pose);
        if (body.kinematic) {
            // Bullet derives a kinematic body's velocity from the interpolation transform to this
            // one.
            body.rigid->setWorldTransform(t);
        } else {
            body.rigid->setCenterOfMassTransform(t);
        }
        world_.updateSingleAabb(body.rigid.get());
        PlaceTriggers(body);
    }

    void SetBodyVelocity(BodyHandle handle, Vec3 velocity, Vec3 angularVelocity) override {
        Body& body = bodies_[handle - 1];
        if (body.kinematic) {
            return;
        }
        body.rigid->setLinearVelocity(ToBt(velocity));
        body.rigid->setAngularVelocity(ToBt(angularVelocity));
    }

    BodyState GetBody(BodyHandle handle) const override {
        const Body& body = bodies_[handle - 1];
        BodyState state;
        state.pose = FromBt(body.rigid->getWorldTransform());
        if (!body.kinematic) {
            state.velocity = FromBt(body.rigid->getLinearVelocity());
            state.angularVelocity = FromBt(body.rigid->getAngularVelocity());
        }
        return state;
    }

    ColliderHandle CreateCollider(const ColliderDesc& desc) override {
        const ColliderHandle handle = Allocate(colliders_, freeColliders_);
        Collider& c = colliders_[handle - 1];
        c = Collider{};
        c.used = true;
        c.desc = desc;
        c.shape = MakeShape(desc.shape);
        if (desc.body != kNoHandle && !desc.trigger) {
            Body& body = bodies_[desc.body - 1];
            c.child = body.compound->getNumChildShapes();
            body.compound->addChildShape(ToBt(desc.pose), c.shape.get());
            body.solids.push_back(handle);
            ShapesChanged(body);
            return handle;
        }
        c.object = std::make_unique<btCollisionObject>();
        c.object->setCollisionShape(c.shape.get());
        int flags = btCollisionObject::CF_STATIC_OBJECT;
        if (desc.trigger) {
            flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
        }
        if (desc.body != kNoHandle) {
            flags =
                btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_NO_CONTACT_RESPONSE;
        }
        c.object->setCollisionFlags(flags);
        c.object->setActivationState(DISABLE_DEACTIVATION);
        c.object->setUserIndex(static_cast<int>(handle));
        c.object->setUserIndex2(static_cast<int>(desc.body));
        c.object->setUserIndex3(ObjectFlags(c));
        c.object->setFriction(kFriction);
        if (desc.body != kNoHandle) {
            Body& body = bodies_[desc.body - 1];
            body.triggers.push_back(handle);
            c.object->setWorldTransform(body.rigid->getWorldTransform() * ToBt(desc.pose));
        } else {
            c.object->setWorldTransform(ToBt(desc.pose));
        }
        world_.addCollisionObject(c.object.get());
        return handle;
    }

    void DestroyCollider(ColliderHandle handle) override {
        Collider& c = colliders_[handle - 1];
        if (c.object) {
            world_.removeCollisionObject(c.object.get());
            if (c.desc.body != kNoHandle) {
                std::erase(bodies_[c.desc.body - 1].triggers, handle);
            }
        } else {
            Body& body = bodies_[c.desc.body - 1];
            // The compound moves its last child into the freed slot; mirror that.
            body.compound->removeChildShapeByIndex(c.child);
            body.compound->recalculateLocalAabb();
            const ColliderHandle moved = body.solids.back();
            body.solids[static_cast<std::size_t>(c.child)] = moved;
            colliders_[moved - 1].child = c.child;
            body.solids.pop_back();
            ShapesChanged(body);
        }
        c = Collider{};
        freeColliders_.push_back(handle);
        std::erase_if(contacts_,
                      [handle](const Contact& k) { return k.a == handle || k.b == handle; });
    }

    void SetColliderPose(ColliderHandle handle, const Pose& pose) override {
        Collider& c = colliders_[handle - 1];
        c.desc.pose = pose;
        if (c.desc.body == kNoHandle) {
            c.object->setWorldTransform(ToBt(pose));
            world_.updateSingleAabb(c.object.get());
            return;
        }
        Body& body = bodies_[c.desc.body - 1];
        if (c.object) {
            c.object->setWorldTransform(body.rigid->getWorldTransform() * ToBt(pose));
            world_.updateSingleAabb(c.object.get());
        } else {
            body.compound->updateChildTransform(c.child, ToBt(pose), true);
            ShapesChanged(body);
        }
    }

    void Step(float dt) override {
        for (Body& body : bodies_) {
            if (body.used) {
                body.start = body.rigid->getWorldTransform();
            }
        }
        world_.stepSimulation(dt, 0, dt);
        for (Body& body : bodies_) {
            if (body.used && !body.kinematic) {
                PlaceTriggers(body);
            }
        }
        contacts_.clear();
        ReadManifolds();
        for (std::size_t i = 0; i < bodies_.size(); ++i) {
            if (bodies_[i].used && !bodies_[i].kinematic) {
                Sweep(static_cast<BodyHandle>(i + 1));
            }
        }
        for (Contact& k : contacts_) {
            if (k.a > k.b) {
                std::swap(k.a, k.b);
                k.normal = -k.normal;
            }
        }
        std::stable_sort(contacts_.begin(), contacts_.end(),
                         [](const Contact& x, const Contact& y) {
                             return std::pair(x.a, x.b) < std::pair(y.a, y.b);
                         });
        contacts_.erase(std::unique(contacts_.begin(), contacts_.end(),
                                    [](const Contact& x, const Contact& y) {
                                        return x.a == y.a && x.b == y.b;
                                    }),
                        contacts_.end());
    }

    const std::vector<Contact>& Contacts() const override { return contacts_; }

    std::optional<RayHit> Raycast(Vec3 origin, Vec3 direction, float maxDistance,
                                  bool hitTriggers) const override {
        const btVector3 from = ToBt(origin);
        const btVector3 to = ToBt(origin + direction * maxDistance);
        RayCollector collector(*this, from, to, hitTriggers);
        world_.rayTest(from, to, collector);
        if (collector.best == kNoHandle) {
            return std::nullopt;
        }
        RayHit hit;
        hit.collider = collector.best;
        hit.distance = static_cast<float>(collector.m_closestHitFraction) * maxDistance;
        hit.point = origin + direction * hit.distance;
        hit.normal = glm::normalize(FromBt(collector.normal));
        return hit;
    }

private:
    struct Body {
        bool used = false;
        float mass = 1.0f;
        bool kinematic = false;
        bool useGravity = true;
        std::unique_ptr<btCompoundShape> compound;
        std::unique_ptr<btRigidBody> rigid;
        std::vector<ColliderHandle> solids;    // by compound child index
        std::vector<ColliderHandle> triggers;  // objects that follow the body
        btTransform start = btTransform::getIdentity();
    };

    struct Collider {
        bool used = false;
        ColliderDesc desc;
        std::unique_ptr<btConvexShape> shape;
        std::unique_ptr<btCollisionObject> object;  // static colliders and a body's triggers
        int child = -1;                             // a body's solid colliders
    };

    // Collects every trigger-relevant object that one collider passes through along a sweep.
    struct SweepCollector final : btCollisionWorld::ConvexResultCallback {
        SweepCollector(const BulletBackend& owner, BodyHandle body, ColliderHandle swept,
                       bool sweptTrigger)
            : owner_(owner), body_(body), swept_(swept), sweptTrigger_(sweptTrigger) {}

        bool needsCollision(btBroadphaseProxy* proxy) const override {
            const auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
            if (object->getUserIndex2() == static_cast<int>(body_)) {
                return false;
            }
            return sweptTrigger_ || (object->getUserIndex3() & kFlagTrigger) != 0;
        }

        btScalar addSingleResult(btCollisionWorld::LocalConvexResult& result, bool) override {
            const int child =
                result.m_localShapeInfo != nullptr ? result.m_localShapeInfo->m_triangleIndex : -1;
            const ColliderHandle other = owner_.ColliderOf(*result.m_hitCollisionObject, child);
            if (other != kNoHandle) {
                // The sweep reports world-space values in its "local" fields; the normal leaves the
                // object hit.
                found.push_back({swept_, other, FromBt(result.m_hitPointLocal),
                                 FromBt(result.m_hitNormalLocal)});
            }
            // Leaving the closest fraction at 1 keeps every object along the path coming.
            return m_closestHitFraction;
        }

        std::vector<Contact> found;

    private:
        const BulletBackend& owner_;
        BodyHandle body_;
        ColliderHandle swept_;
        bool sweptTrigger_;
    };

    struct RayCollector final : btCollisionWorld::RayResultCallback {
        RayCollector(const BulletBackend& owner, btVector3 from, btVector3 to, bool hitTriggers)
            : owner_(owner), from_(from), to_(to), hitTriggers_(hitTriggers) {}

        bool needsCollision(btBroadphaseProxy* proxy) const override {
            const auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
            return hitTriggers_ || (object->getUserIndex3() & kFlagTrigger) == 0;
        }

        btScalar addSingleResult(btCollisionWorld::LocalRayResult& result,
                                 bool normalInWorldSpace) override {
            const int child =
                result.m_localShapeInfo != nullptr ? result.m_localShapeInfo->m_triangleIndex : -1;
            const ColliderHandle handle = owner_.ColliderOf(*result.m_collisionObject, child);
            if (handle == kNoHandle || result.m_hitFraction >= m_closestHitFraction ||
                owner_.ContainsPoint(handle, from_)) {
                return m_closestHitFraction;
            }
            m_closestHitFraction = result.m_hitFraction;
            m_collisionObject = result.m_collisionObject;
            best = handle;
            normal = normalInWorldSpace ? result.m_hitNormalLocal
                                        : result.m_collisionObject->getWorldTransform().getBasis() *
                                              result.m_hitNormalLocal;
            return m_closestHitFraction;
        }

        ColliderHandle best = kNoHandle;
        btVector3 normal{0, 0, 0};

    private:
        const BulletBackend& owner_;
        btVector3 from_;
        btVector3 to_;
        bool hitTriggers_;
    };

    template <typename T, typename H>
    static H Allocate(std::vector<T>& slots, std::vector<H>& free) {
        if (!free.empty()) {
            const H handle = free.back();
            free.pop_back();
            return handle;
        }
        slots.emplace_back();
        return static_cast<H>(slots.size());
    }

    int ObjectFlags(const Collider& c) const {
        int flags = c.desc.trigger ? kFlagTrigger : 0;
        if (c.desc.body != kNoHandle && !bodies_[c.desc.body - 1].kinematic) {
            flags |= kFlagDynamic;
        }
        return flags;
    }

    void ApplyKind(Body& body) {
        btRigidBody& rigid = *body.rigid;
        int flags = rigid.getCollisionFlags() & ~btCollisionObject::CF_KINEMATIC_OBJECT;
        if (body.kinematic) {
            flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
        }
        rigid.setCollisionFlags(flags);
        rigid.setUserIndex3(body.kinematic ? 0 : kFlagDynamic);
        rigid.setLinearVelocity(btVector3(0, 0, 0));
        rigid.setAngularVelocity(btVector3(0, 0, 0));
        rigid.setInterpolationWorldTransform(rigid.getWorldTransform());
        rigid.setInterpolationLinearVelocity(btVector3(0, 0, 0));
        rigid.setInterpolationAngularVelocity(btVector3(0, 0, 0));
        rigid.clearForces();
        UpdateMass(body);
    }

    void UpdateMass(Body& body) {
        btRigidBody& rigid = *body.rigid;
        if (body.kinematic) {
            rigid.setMassProps(0, btVector3(0, 0, 0));
        } else {
            // Sum of the children's own inertias: exact for the usual single centred shape.
            btVector3 inertia(0, 0, 0);
            const int count = body.compound->getNumChildShapes();
            for (int i = 0; i < count; ++i) {
                btVector3 part;
                body.compound->getChildShape(i)->calculateLocalInertia(body.mass / count, part);
                inertia += part;
            }
            rigid.setMassProps(body.mass, inertia);
            // Ccd keeps a fast body from passing through solid colliders.
            float smallest = 0;
            for (ColliderHandle h : body.solids) {
                const float e = SmallestExtent(colliders_[h - 1].desc.shape);
                smallest = smallest == 0 ? e : std::min(smallest, e);
            }
            rigid.setCcdMotionThreshold(0.5f * smallest);
            rigid.setCcdSweptSphereRadius(0.5f * smallest);
        }
        rigid.updateInertiaTensor();
        ApplyGravity(body);
    }

    void ApplyGravity(Body& body) {
        btRigidBody& rigid = *body.rigid;
        if (body.useGravity) {
            rigid.setFlags(rigid.getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
            rigid.setGravity(world_.getGravity());
        } else {
            rigid.setFlags(rigid.getFlags() | BT_DISABLE_WORLD_GRAVITY);
            rigid.setGravity(btVector3(0, 0, 0));
        }
    }

    void ShapesChanged(Body& body) {
        UpdateMass(body);
        world_.updateSingleAabb(body.rigid.get());
    }

    void PlaceTriggers(const Body& body) {
        for (ColliderHandle h : body.triggers) {
            Collider& c = colliders_[h - 1];
            c.object->setWorldTransform(body.rigid->getWorldTransform() * ToBt(c.desc.pose));
            world_.updateSingleAabb(c.object.get());
        }
    }

    ColliderHandle ColliderOf(const btCollisionObject& object, int child) const {
        if (object.getUserIndex() != 0) {
            return static_cast<ColliderHandle>(object.getUserIndex());
        }
        const Body& body = bodies_[static_cast<std::size_t>(object.getUserIndex2()) - 1];
        if (child >= 0 && static_cast<std::size_t>(child) < body.solids.size()) {
            return body.solids[static_cast<std::size_t>(child)];
        }
        return body.solids.size() == 1 ? body.solids.front() : kNoHandle;
    }

    btTransform WorldPose(const Collider& c) const {
        if (c.object) {
            return c.object->getWorldTransform();
        }
        return bodies_[c.desc.body - 1].rigid->getWorldTransform() * ToBt(c.desc.pose);
    }

    bool ContainsPoint(ColliderHandle handle, const btVector3& point) const {
        const Collider& c = colliders_[handle - 1];
        return Contains(c.desc.shape, WorldPose(c), point);
    }

    void ReadManifolds() {
        const int count = dispatcher_.getNumManifolds();
        for (int i = 0; i < count; ++i) {
            const btPersistentManifold* manifold = dispatcher_.getManifoldByIndexInternal(i);
            const btCollisionObject& o0 = *manifold->getBody0();
            const btCollisionObject& o1 = *manifold->getBody1();
            const bool trigger = ((o0.getUserIndex3() | o1.getUserIndex3()) & kFlagTrigger) != 0;
            const btScalar slop = trigger ? 0 : kTouchSlop;
            for (int j = 0; j < manifold->getNumContacts(); ++j) {
                const btManifoldPoint& point = manifold->getContactPoint(j);
                if (point.getDistance() > slop) {
                    continue;
                }
                const ColliderHandle a = ColliderOf(o0, point.m_index0);
                const ColliderHandle b = ColliderOf(o1, point.m_index1);
                if (a != kNoHandle && b != kNoHandle) {
                    contacts_.push_back({a, b, FromBt(point.getPositionWorldOnB()),
                                         FromBt(point.m_normalWorldOnB)});
                }
            }
        }
    }

    // Casts each collider of a dynamic body from where the step began to where it ended.
    void Sweep(BodyHandle handle) {
        const Body& body = bodies_[handle - 1];
        const btTransform& end = body.rigid->getWorldTransform();
        if (end.getOrigin().distance2(body.start.getOrigin()) < 1e-8f) {
            return;
        }
        auto cast = [&](ColliderHandle h, const btTransform& local) {
            const Collider& c = colliders_[h - 1];
            SweepCollector collector(*this, handle, h, c.desc.trigger);
            world_.convexSweepTest(c.shape.get(), body.start * local, end * local, collector);
            contacts_.insert(contacts_.end(), collector.found.begin(), collector.found.end());
        };
        for (ColliderHandle h : body.solids) {
            cast(h, body.compound->getChildTransform(colliders_[h - 1].child));
        }
        for (ColliderHandle h : body.triggers) {
            cast(h, ToBt(colliders_[h - 1].desc.pose));
        }
    }

    btDefaultCollisionConfiguration configuration_;
    btCollisionDispatcher dispatcher_;
    btDbvtBroadphase broadphase_;
    btSequentialImpulseConstraintSolver solver_;
    PairFilter filter_;
    btDiscreteDynamicsWorld world_;

    std::vector<Body> bodies_;
    std::vector<BodyHandle> freeBodies_;
    std::vector<Collider> colliders_;
    std::vector<ColliderHandle> freeColliders_;
    std::vector<Contact> contacts_;
};

}  // namespace

std::unique_ptr<Backend> MakeBulletBackend() {
    return std::make_unique<BulletBackend>();
}

}  // namespace engine::physics
