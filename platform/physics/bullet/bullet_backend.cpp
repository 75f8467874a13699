// Bullet backend. Solid colliders of a body are children of one compound shape (a lone centred one
// stands in for it); trigger colliders of a body are separate objects without contact response that
// follow the body. Contacts are read from Bullet's persistent manifolds, and a dynamic body's
// colliders are also swept along each step's motion so that nothing thin is skipped. Rays take
// candidates from Bullet's broadphase and exact closed-form tests against the shapes.
#include "platform/physics/bullet/bullet_backend.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include <BulletCollision/CollisionDispatch/btSphereBoxCollisionAlgorithm.h>
#include <btBulletDynamicsCommon.h>

#include "platform/physics/bullet/convert.h"
#include "platform/physics/bullet/queries.h"

namespace engine::physics {
namespace {

using bullet::FromBt;
using bullet::RayShape;
using bullet::SweepSphere;
using bullet::ToBt;

// Every collision object carries: user index = collider handle (0 for a body's compound),
// user index 2 = body handle (0 when static), user index 3 = the flags below.
constexpr int kFlagTrigger = 1;
constexpr int kFlagDynamic = 2;  // belongs to a body that is not kinematic

// Solid contacts count as touching up to this gap, which absorbs the solver's resting jitter.
constexpr btScalar kTouchSlop = 0.005f;
constexpr float kFriction = 0.6f;
constexpr float kAngularDamping = 0.05f;
// A body is swept once a step moves it by this share of its smallest collider extent. Below that
// the overlap test at each step start catches everything but a graze shallower than a millimetre or
// so.
constexpr float kSweepFromExtent = 0.1f;
constexpr btScalar kStopInside = 0.003f;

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

// The dynamics world without Bullet's own continuous collision, which Sweep() replaces: its
// per-step pass over the bodies for predictive contacts would find nothing to do.
class DynamicsWorld final : public btDiscreteDynamicsWorld {
public:
    using btDiscreteDynamicsWorld::btDiscreteDynamicsWorld;

protected:
    void createPredictiveContacts(btScalar) override {}
};

class BulletBackend final : public Backend {
public:
    BulletBackend()
        : dispatcher_(&configuration_),
          world_(&dispatcher_, &broadphase_, &solver_, &configuration_) {
        broadphase_.getOverlappingPairCache()->setOverlapFilterCallback(&filter_);
        world_.setGravity(btVector3(0, -11.8f, 0));
        // Continuous collision is done by Sweep(), which also serves the triggers.
        world_.getDispatchInfo().m_useContinuous = false;
        // As many solver passes as common game engines make by default; enough for balls.
        world_.getSolverInfo().m_numIterations = 6;
        world_.setForceUpdateAllAabbs(false);
        // Balls meet boxes all the time (cells, walls, the ground); the closed-form sphere-box test
        // costs a fraction of the general convex one the default configuration uses.
        boxSphere_.m_swapped = true;
        dispatcher_.registerCollisionCreateFunc(SPHERE_SHAPE_PROXYTYPE, BOX_SHAPE_PROXYTYPE,
                                                &sphereBox_);
        dispatcher_.registerCollisionCreateFunc(BOX_SHAPE_PROXYTYPE, SPHERE_SHAPE_PROXYTYPE,
                                                &boxSphere_);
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
        body.rigid->setFlags(0);  // no gyroscopic terms: a plain rigid body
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
        // A static object is left "asleep" so that the world does not recompute its bounds every
        // step (a move updates them); it still meets every awake body.
        c.object->forceActivationState(desc.body != kNoHandle ? DISABLE_DEACTIVATION
                                                              : ISLAND_SLEEPING);
        c.object->setUserIndex(static_cast<int>(handle));
        c.object->setUserIndex2(static_cast<int>(desc.body));
        c.object->setUserIndex3(ObjectFlags(c));
        c.object->setFriction(kFriction);
        if (desc.body != kNoHandle) {
            Body& body = bodies_[desc.body - 1];
            body.triggers.push_back(handle);
            ShapesChanged(body);
            Place(*c.object, body.rigid->getWorldTransform() * ToBt(desc.pose));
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
                Body& body = bodies_[c.desc.body - 1];
                std::erase(body.triggers, handle);
                ShapesChanged(body);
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
            Place(*c.object, ToBt(pose));
            world_.updateSingleAabb(c.object.get());
            return;
        }
        Body& body = bodies_[c.desc.body - 1];
        if (c.object) {
            Place(*c.object, body.rigid->getWorldTransform() * ToBt(pose));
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
        rayCandidates_.Reset(from, ToBt(origin + direction * maxDistance));
        broadphase_.rayTest(from, ToBt(origin + direction * maxDistance), rayCandidates_);
        std::optional<RayHit> best;
        auto test = [&](ColliderHandle handle, const btTransform& pose) {
            const float reach = best ? best->distance : maxDistance;
            const auto touch =
                RayShape(origin, direction, reach, colliders_[handle - 1].desc.shape, FromBt(pose));
            if (touch && (!best || touch->distance < best->distance)) {
                best = RayHit{handle, origin + direction * touch->distance, touch->normal,
                              touch->distance};
            }
        };
        for (const btCollisionObject* object : rayCandidates_.objects) {
            if (!hitTriggers && (object->getUserIndex3() & kFlagTrigger) != 0) {
                continue;
            }
            if (object->getUserIndex() != 0) {
                test(static_cast<ColliderHandle>(object->getUserIndex()),
                     object->getWorldTransform());
                continue;
            }
            const Body& body = bodies_[static_cast<std::size_t>(object->getUserIndex2()) - 1];
            for (ColliderHandle h : body.solids) {
                test(h, object->getWorldTransform() *
                            body.compound->getChildTransform(colliders_[h - 1].child));
            }
        }
        return best;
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
        float smallestExtent = 0;  // of all its colliders: what the sweep is measured against
    };

    struct Collider {
        bool used = false;
        ColliderDesc desc;
        std::unique_ptr<btConvexShape> shape;
        std::unique_ptr<btCollisionObject> object;  // static colliders and a body's triggers
        int child = -1;                             // a body's solid colliders
    };

    struct SweepHit {
        Contact contact;
        btScalar fraction = 1;
        bool blocks = false;  // a solid that stops the swept solid collider
    };

    // Collects what one collider of a moving body meets along its sweep: trigger pairs, and for a
    // solid collider the solids that it runs into.
    struct SweepCollector final : btCollisionWorld::ConvexResultCallback {
        SweepCollector(const BulletBackend& owner, BodyHandle body, ColliderHandle swept,
                       bool sweptTrigger, bool blocking, btVector3 motion)
            : owner_(owner),
              body_(body),
              swept_(swept),
              sweptTrigger_(sweptTrigger),
              blocking_(blocking),
              motion_(motion) {}

        bool needsCollision(btBroadphaseProxy* proxy) const override {
            const auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
            if (object->getUserIndex2() == static_cast<int>(body_)) {
                return false;
            }
            return sweptTrigger_ || (object->getUserIndex3() & kFlagTrigger) != 0 ||
                   (blocking_ && object->hasContactResponse());
        }

        btScalar addSingleResult(btCollisionWorld::LocalConvexResult& result, bool) override {
            const btCollisionObject& object = *result.m_hitCollisionObject;
            const int child =
                result.m_localShapeInfo != nullptr ? result.m_localShapeInfo->m_triangleIndex : -1;
            SweepHit hit;
            // The sweep reports world-space values in its "local" fields; the normal leaves the
            // object hit.
            hit.contact = {swept_, owner_.ColliderOf(object, child), FromBt(result.m_hitPointLocal),
                           FromBt(result.m_hitNormalLocal)};
            hit.fraction = result.m_hitFraction;
            hit.blocks = !sweptTrigger_ && (object.getUserIndex3() & kFlagTrigger) == 0;
            // A solid only blocks motion into it; sliding along a resting contact goes on.
            if (hit.blocks && result.m_hitNormalLocal.dot(motion_) >= -1e-4f * motion_.length()) {
                return m_closestHitFraction;
            }
            if (hit.contact.b != kNoHandle) {
                hits.push_back(hit);
            }
            // Leaving the closest fraction at 1 keeps every object along the path coming.
            return m_closestHitFraction;
        }

        std::vector<SweepHit> hits;

    private:
        const BulletBackend& owner_;
        BodyHandle body_;
        ColliderHandle swept_;
        bool sweptTrigger_;
        bool blocking_;
        btVector3 motion_;
    };

    struct Candidates final : btBroadphaseAabbCallback {
        bool process(const btBroadphaseProxy* proxy) override {
            objects.push_back(static_cast<const btCollisionObject*>(proxy->m_clientObject));
            return true;
        }
        std::vector<const btCollisionObject*> objects;
    };

    // Every object whose bounds the ray crosses; the exact tests come after.
    struct RayCandidates final : btBroadphaseRayCallback {
        void Reset(const btVector3& from, const btVector3& to) {
            objects.clear();
            const btVector3 direction = (to - from).normalized();
            for (int i = 0; i < 3; ++i) {
                m_rayDirectionInverse[i] =
                    direction[i] == 0 ? btScalar(BT_LARGE_FLOAT) : 1 / direction[i];
                m_signs[i] = m_rayDirectionInverse[i] < 0 ? 1u : 0u;
            }
            m_lambda_max = direction.dot(to - from);
        }
        bool process(const btBroadphaseProxy* proxy) override {
            objects.push_back(static_cast<const btCollisionObject*>(proxy->m_clientObject));
            return true;
        }
        std::vector<const btCollisionObject*> objects;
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
        body.smallestExtent = 0;
        auto consider = [&](ColliderHandle h) {
            const float e = SmallestExtent(colliders_[h - 1].desc.shape);
            body.smallestExtent = body.smallestExtent == 0 ? e : std::min(body.smallestExtent, e);
        };
        std::for_each(body.solids.begin(), body.solids.end(), consider);
        std::for_each(body.triggers.begin(), body.triggers.end(), consider);
        // The usual body, one solid collider at its origin, takes that shape itself: the compound
        // then only costs time. The compound still keeps the books of which child is which.
        btCollisionShape* shape = body.compound.get();
        if (body.solids.size() == 1) {
            const btTransform& local = body.compound->getChildTransform(0);
            if (local.getOrigin().length2() < 1e-12f && local.getRotation().getW() > 1 - 1e-6f) {
                shape = colliders_[body.solids.front() - 1].shape.get();
            }
        }
        if (body.rigid->getCollisionShape() != shape) {
            body.rigid->setCollisionShape(shape);
            if (body.rigid->getBroadphaseHandle() != nullptr) {
                // Cached pairs hold collision algorithms made for the old shape.
                broadphase_.getOverlappingPairCache()->cleanProxyFromPairs(
                    body.rigid->getBroadphaseHandle(), &dispatcher_);
            }
        }
        UpdateMass(body);
        world_.updateSingleAabb(body.rigid.get());
    }

    // A moving object's bounds cover its interpolation transform too; both are kept the same so
    // that the bounds are the object's own.
    static void Place(btCollisionObject& object, const btTransform& pose) {
        object.setWorldTransform(pose);
        object.setInterpolationWorldTransform(pose);
    }

    void PlaceTriggers(const Body& body) {
        for (ColliderHandle h : body.triggers) {
            Collider& c = colliders_[h - 1];
            Place(*c.object, body.rigid->getWorldTransform() * ToBt(c.desc.pose));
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

    // Casts each collider of a dynamic body from where the step began to where it ended. Solids
    // that the body runs into stop it at the first touch (the next step's contact then responds);
    // every trigger pair met before that point counts as a contact of this step.
    void Sweep(BodyHandle handle) {
        Body& body = bodies_[handle - 1];
        const btVector3 motion =
            body.rigid->getWorldTransform().getOrigin() - body.start.getOrigin();
        const btScalar distance = motion.length();
        if (body.smallestExtent <= 0 || distance < kSweepFromExtent * body.smallestExtent) {
            return;
        }
        hits_.clear();
        const bool fast = distance > body.smallestExtent;
        for (ColliderHandle h : body.solids) {
            const btTransform local = body.compound->getChildTransform(colliders_[h - 1].child);
            SweepCollider(handle, h, body.start * local, body.rigid->getWorldTransform() * local,
                          fast);
        }
        btScalar stop = 1;
        if (fast) {
            for (const SweepHit& hit : hits_) {
                if (hit.blocks) {
                    stop = std::min(stop, hit.fraction);
                }
            }
        }
        if (stop < 1) {
            // Stopped a little into the solid: Bullet makes no contact for shapes that only just
            // touch, and the next step's contact is what takes the speed out.
            stop = std::min<btScalar>(1, stop + kStopInside / distance);
            btTransform clamped = body.rigid->getWorldTransform();
            clamped.setOrigin(body.start.getOrigin() + motion * stop);
            body.rigid->setCenterOfMassTransform(clamped);
            world_.updateSingleAabb(body.rigid.get());
            PlaceTriggers(body);
        }
        const std::size_t solidHits = hits_.size();
        for (ColliderHandle h : body.triggers) {
            const btTransform local = ToBt(colliders_[h - 1].desc.pose);
            SweepCollider(handle, h, body.start * local, body.rigid->getWorldTransform() * local,
                          false);
        }
        for (std::size_t i = 0; i < hits_.size(); ++i) {
            const SweepHit& hit = hits_[i];
            if (!hit.blocks && (i >= solidHits || hit.fraction <= stop)) {
                contacts_.push_back(hit.contact);
            }
        }
    }

    // Balls take the closed-form sphere sweep against candidates from the broadphase; other shapes
    // take Bullet's convex cast, which is slower but general.
    void SweepCollider(BodyHandle body, ColliderHandle handle, const btTransform& from,
                       const btTransform& to, bool blocking) {
        const Collider& c = colliders_[handle - 1];
        const btVector3 motion = to.getOrigin() - from.getOrigin();
        if (c.desc.shape.type != ShapeType::Sphere) {
            SweepCollector collector(*this, body, handle, c.desc.trigger, blocking, motion);
            world_.convexSweepTest(c.shape.get(), from, to, collector);
            hits_.insert(hits_.end(), collector.hits.begin(), collector.hits.end());
            return;
        }
        const float r = c.desc.shape.radius;
        const btVector3 grow(r, r, r);
        btVector3 low = from.getOrigin();
        btVector3 high = low;
        low.setMin(to.getOrigin());
        high.setMax(to.getOrigin());
        low -= grow;
        high += grow;
        candidates_.objects.clear();
        broadphase_.aabbTest(low, high, candidates_);
        const Vec3 p0 = FromBt(from.getOrigin());
        const Vec3 p1 = FromBt(to.getOrigin());
        for (const btCollisionObject* object : candidates_.objects) {
            const int flags = object->getUserIndex3();
            const bool otherTrigger = (flags & kFlagTrigger) != 0;
            // Solid against solid matters only to stop a body that moves farther than its size in
            // a step; slower ones are the contact solver's.
            if (object->getUserIndex2() == static_cast<int>(body) ||
                (!c.desc.trigger && !otherTrigger &&
                 (!blocking || !object->hasContactResponse()))) {
                continue;
            }
            const btBroadphaseProxy* bounds = object->getBroadphaseHandle();
            if (bounds->m_aabbMin.x() > high.x() || bounds->m_aabbMax.x() < low.x() ||
                bounds->m_aabbMin.y() > high.y() || bounds->m_aabbMax.y() < low.y() ||
                bounds->m_aabbMin.z() > high.z() || bounds->m_aabbMax.z() < low.z()) {
                continue;
            }
            auto test = [&](ColliderHandle other, const btTransform& pose) {
                const auto touch =
                    SweepSphere(p0, p1, r, colliders_[other - 1].desc.shape, FromBt(pose));
                if (!touch) {
                    return;
                }
                SweepHit hit;
                hit.contact = {handle, other, touch->point, touch->normal};
                hit.fraction = touch->time;
                hit.blocks = !c.desc.trigger && !otherTrigger;
                // A solid only blocks motion into it; sliding along a resting contact goes on.
                if (hit.blocks && glm::dot(touch->normal, FromBt(motion)) >=
                                      -1e-4f * static_cast<float>(motion.length())) {
                    return;
                }
                hits_.push_back(hit);
            };
            if (object->getUserIndex() != 0) {
                test(static_cast<ColliderHandle>(object->getUserIndex()),
                     object->getWorldTransform());
                continue;
            }
            const Body& other = bodies_[static_cast<std::size_t>(object->getUserIndex2()) - 1];
            for (ColliderHandle h : other.solids) {
                test(h, object->getWorldTransform() *
                            other.compound->getChildTransform(colliders_[h - 1].child));
            }
        }
    }

    btSphereBoxCollisionAlgorithm::CreateFunc sphereBox_;
    btSphereBoxCollisionAlgorithm::CreateFunc boxSphere_;
    btDefaultCollisionConfiguration configuration_;
    btCollisionDispatcher dispatcher_;
    mutable btDbvtBroadphase broadphase_;  // its queries are not marked const
    btSequentialImpulseConstraintSolver solver_;
    PairFilter filter_;
    DynamicsWorld world_;

    std::vector<Body> bodies_;
    std::vector<BodyHandle> freeBodies_;
    std::vector<Collider> colliders_;
    std::vector<ColliderHandle> freeColliders_;
    std::vector<Contact> contacts_;
    std::vector<SweepHit> hits_;
    Candidates candidates_;
    mutable RayCandidates rayCandidates_;
};

}  // namespace

std::unique_ptr<Backend> MakeBulletBackend() {
    return std::make_unique<BulletBackend>();
}

}  // namespace engine::physics
