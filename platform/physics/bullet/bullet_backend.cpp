// Bullet backend. Solid colliders of a body are children of one compound shape (a lone centred one
// stands in for it); trigger colliders of a body are separate objects without contact response that
// follow the body. Contacts are read from Bullet's persistent manifolds, and a dynamic body's
// colliders are also swept along each step's motion so that nothing thin is skipped. Rays take
// candidates from Bullet's broadphase and exact closed-form tests against the shapes.
#include "platform/physics/bullet/bullet_backend.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>

#include <BulletCollision/CollisionDispatch/btSphereBoxCollisionAlgorithm.h>
#include <btBulletDynamicsCommon.h>

#include "platform/physics/bullet/bodies.h"
#include "platform/physics/bullet/convert.h"
#include "platform/physics/bullet/queries.h"
#include "platform/physics/bullet/sweep.h"
#include "platform/physics/bullet/trigger_overlaps.h"
#include "platform/physics/gravity.h"

namespace engine::physics {
namespace {

using bullet::Body;
using bullet::Collider;
using bullet::FromBt;
using bullet::HandleBefore;
using bullet::kFlagDynamic;
using bullet::kFlagTrigger;
using bullet::Place;
using bullet::RayShape;
using bullet::SweepSphere;
using bullet::ToBt;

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

// The dynamics world without Bullet's own continuous collision, which the sweep (sweep.h) replaces:
// its per-step pass over the bodies for predictive contacts would find nothing to do.
class DynamicsWorld final : public btDiscreteDynamicsWorld {
public:
    using btDiscreteDynamicsWorld::btDiscreteDynamicsWorld;

    // Bullet recomputes the bounds of every awake object at each step. The backend keeps the
    // bounds of what it moves up to date as it moves them (a body or collider given a pose, a
    // swept body stopped, the triggers that follow a body), so only what the simulation itself
    // moved needs it: the dynamic bodies. What has not moved since it was added keeps the bounds
    // it was added with, without the margin of the contact threshold: the dynamic side of any
    // solid contact carries that margin, and triggers need the shapes to overlap.
    void updateAabbs() override {
        for (int i = 0; i < m_collisionObjects.size(); ++i) {
            btCollisionObject* object = m_collisionObjects[i];
            if (object->isActive() && !object->isStaticOrKinematicObject()) {
                updateSingleAabb(object);
            }
        }
    }

protected:
    void createPredictiveContacts(btScalar) override {}
};

class BulletBackend final : public Backend {
public:
    BulletBackend()
        : dispatcher_(&configuration_, triggers_),
          world_(&dispatcher_, &broadphase_, &solver_, &configuration_) {
        broadphase_.getOverlappingPairCache()->setOverlapFilterCallback(&filter_);
        world_.setGravity(ToBt(DefaultGravity()));
        // Continuous collision is done by the sweep (sweep.h), which also serves the triggers.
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
        colliders_.ForEach([this](ColliderHandle, Collider& c) {
            if (c.object) {
                world_.removeCollisionObject(c.object.get());
            }
        });
        bodies_.ForEach([this](BodyHandle, Body& b) { world_.removeRigidBody(b.rigid.get()); });
    }

    BulletBackend(const BulletBackend&) = delete;
    BulletBackend& operator=(const BulletBackend&) = delete;

    void SetGravity(Vec3 gravity) override { world_.setGravity(ToBt(gravity)); }

    BodyHandle CreateBody(const BodyDesc& desc) override {
        const BodyHandle handle = bodies_.Add(Body{});
        Body& body = bodies_[handle];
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
        Body& body = bodies_[handle];
        world_.removeRigidBody(body.rigid.get());
        bodies_.Remove(handle);
    }

    void SetBodyMass(BodyHandle handle, float mass) override {
        Body& body = bodies_[handle];
        body.mass = std::max(mass, 1e-6f);
        UpdateMass(body);
    }

    void SetBodyKinematic(BodyHandle handle, bool kinematic) override {
        Body& body = bodies_[handle];
        if (body.kinematic == kinematic) {
            return;
        }
        body.kinematic = kinematic;
        // Re-adding drops the cached pairs, which the pair filter decided for the old kind.
        world_.removeRigidBody(body.rigid.get());
        ApplyKind(body);
        world_.addRigidBody(body.rigid.get());
        for (ColliderHandle h : body.triggers) {
            Collider& c = colliders_[h];
            world_.removeCollisionObject(c.object.get());
            c.object->setUserIndex3(ObjectFlags(c));
            world_.addCollisionObject(c.object.get());
        }
    }

    void SetBodyUseGravity(BodyHandle handle, bool useGravity) override {
        Body& body = bodies_[handle];
        body.useGravity = useGravity;
        ApplyGravity(body);
    }

    void SetBodyPose(BodyHandle handle, const Pose& pose) override {
        Body& body = bodies_[handle];
        const btTransform t = ToBt(pose);
        if (body.kinematic) {
            // Bullet derives a kinematic body's velocity from the interpolation transform to this
            // one.
            body.rigid->setWorldTransform(t);
        } else {
            body.rigid->setCenterOfMassTransform(t);
        }
        world_.updateSingleAabb(body.rigid.get());
        books_.PlaceTriggers(world_, body);
    }

    void SetBodyVelocity(BodyHandle handle, Vec3 velocity, Vec3 angularVelocity) override {
        Body& body = bodies_[handle];
        if (body.kinematic) {
            return;
        }
        body.rigid->setLinearVelocity(ToBt(velocity));
        body.rigid->setAngularVelocity(ToBt(angularVelocity));
    }

    BodyState GetBody(BodyHandle handle) const override {
        const Body& body = bodies_[handle];
        BodyState state;
        state.pose = FromBt(body.rigid->getWorldTransform());
        if (!body.kinematic) {
            state.velocity = FromBt(body.rigid->getLinearVelocity());
            state.angularVelocity = FromBt(body.rigid->getAngularVelocity());
        }
        return state;
    }

    ColliderHandle CreateCollider(const ColliderDesc& desc) override {
        const ColliderHandle handle = colliders_.Add(Collider{});
        Collider& c = colliders_[handle];
        c.desc = desc;
        c.shape = MakeShape(desc.shape);
        if (desc.body != kNoHandle && !desc.trigger) {
            Body& body = bodies_[desc.body];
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
            Body& body = bodies_[desc.body];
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
        Collider& c = colliders_[handle];
        if (c.object) {
            world_.removeCollisionObject(c.object.get());
            if (c.desc.body != kNoHandle) {
                Body& body = bodies_[c.desc.body];
                std::erase(body.triggers, handle);
                ShapesChanged(body);
            }
        } else {
            Body& body = bodies_[c.desc.body];
            // The compound moves its last child into the freed slot; mirror that.
            body.compound->removeChildShapeByIndex(c.child);
            body.compound->recalculateLocalAabb();
            const ColliderHandle moved = body.solids.back();
            body.solids[static_cast<std::size_t>(c.child)] = moved;
            colliders_[moved].child = c.child;
            body.solids.pop_back();
            ShapesChanged(body);
        }
        colliders_.Remove(handle);
        std::erase_if(contacts_,
                      [handle](const Contact& k) { return k.a == handle || k.b == handle; });
    }

    void SetColliderPose(ColliderHandle handle, const Pose& pose) override {
        Collider& c = colliders_[handle];
        c.desc.pose = pose;
        if (c.desc.body == kNoHandle) {
            Place(*c.object, ToBt(pose));
            world_.updateSingleAabb(c.object.get());
            return;
        }
        Body& body = bodies_[c.desc.body];
        if (c.object) {
            Place(*c.object, body.rigid->getWorldTransform() * ToBt(pose));
            world_.updateSingleAabb(c.object.get());
        } else {
            body.compound->updateChildTransform(c.child, ToBt(pose), true);
            ShapesChanged(body);
        }
    }

    void Step(float dt) override {
        bodies_.ForEach(
            [](BodyHandle, Body& body) { body.start = body.rigid->getWorldTransform(); });
        triggers_.Begin();
        world_.stepSimulation(dt, 0, dt);
        triggers_.End();
        bodies_.ForEach([this](BodyHandle, Body& body) {
            if (!body.kinematic) {
                books_.PlaceTriggers(world_, body);
            }
        });
        contacts_ = triggers_.Found();
        ReadManifolds();
        bodies_.ForEach([this](BodyHandle handle, Body& body) {
            if (!body.kinematic) {
                sweeper_.Sweep(handle, contacts_);
            }
        });
        for (Contact& k : contacts_) {
            if (HandleBefore(k.b, k.a)) {
                std::swap(k.a, k.b);
                k.normal = -k.normal;
            }
        }
        // Each pair once, with its earliest touch.
        std::stable_sort(contacts_.begin(), contacts_.end(),
                         [](const Contact& x, const Contact& y) {
                             if (x.a != y.a) {
                                 return HandleBefore(x.a, y.a);
                             }
                             return x.b != y.b ? HandleBefore(x.b, y.b) : x.time < y.time;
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
        rayCandidates_.Reset(from, to);
        if (const auto* region = RegionHolding(ToBt(glm::min(origin, FromBt(to))),
                                               ToBt(glm::max(origin, FromBt(to))))) {
            // The broadphase's own test of its bounds, over the region's candidates: the same
            // objects in the same order as its walk of the tree would give.
            for (const btCollisionObject* object : *region) {
                const btDbvtVolume& bounds = BoundsOf(*object);
                const btVector3 box[2] = {bounds.Mins(), bounds.Maxs()};
                btScalar near = 1;
                if (btRayAabb2(from, rayCandidates_.m_rayDirectionInverse, rayCandidates_.m_signs,
                               box, near, 0, rayCandidates_.m_lambda_max)) {
                    rayCandidates_.objects.push_back(object);
                }
            }
        } else {
            broadphase_.rayTest(from, to, rayCandidates_);
        }
        std::optional<RayHit> best;
        auto test = [&](ColliderHandle handle, const btTransform& pose) {
            const float reach = best ? best->distance : maxDistance;
            const auto touch =
                RayShape(origin, direction, reach, colliders_[handle].desc.shape, FromBt(pose));
            if (touch && (!best || touch->distance < best->distance)) {
                best = RayHit{handle, origin + direction * touch->distance, touch->normal,
                              touch->distance};
            }
        };
        ForEachShape(rayCandidates_.objects, hitTriggers, test);
        return best;
    }

    std::optional<RayHit> SphereCast(Vec3 origin, float radius, Vec3 direction, float maxDistance,
                                     bool hitTriggers) const override {
        const Vec3 end = origin + direction * maxDistance;
        const btVector3 low = ToBt(glm::min(origin, end) - Vec3(radius));
        const btVector3 high = ToBt(glm::max(origin, end) + Vec3(radius));
        castCandidates_.objects.clear();
        if (const auto* region = RegionHolding(low, high)) {
            const btDbvtVolume box = btDbvtVolume::FromMM(low, high);
            for (const btCollisionObject* object : *region) {
                if (Intersect(BoundsOf(*object), box)) {
                    castCandidates_.objects.push_back(object);
                }
            }
        } else {
            broadphase_.aabbTest(low, high, castCandidates_);
        }
        std::optional<RayHit> best;
        auto test = [&](ColliderHandle handle, const btTransform& pose) {
            const auto touch =
                SweepSphere(origin, end, radius, colliders_[handle].desc.shape, FromBt(pose));
            // A collider touched at the start (the ball's own, the ground it rests on) is behind
            // the cast, not in its way.
            if (!touch || !(touch->time > 0.0f)) {
                return;
            }
            const float distance = touch->time * maxDistance;
            if (!best || distance < best->distance) {
                best = RayHit{handle, touch->point, touch->normal, distance};
            }
        };
        ForEachShape(castCandidates_.objects, hitTriggers, test);
        return best;
    }

    void BeginQueryRegion(Vec3 low, Vec3 high) override {
        region_.open = true;
        region_.low = ToBt(low);
        region_.high = ToBt(high);
        region_.changes = broadphase_.changes() - 1;  // queried at its first use
    }

    void EndQueryRegion() override {
        region_.open = false;
        region_.objects.objects.clear();
    }

private:
    // The candidates of the open query region, when it holds the box from `low` to `high` with
    // room to spare (so that rounding cannot put a candidate of the box outside the region);
    // queried anew whenever the broadphase changed since. Nullptr when there is none to use.
    const std::vector<const btCollisionObject*>* RegionHolding(const btVector3& low,
                                                               const btVector3& high) const {
        constexpr btScalar kRoom = 1e-3f;
        if (!region_.open) {
            return nullptr;
        }
        for (int i = 0; i < 3; ++i) {
            if (!(low[i] - kRoom >= region_.low[i] && high[i] + kRoom <= region_.high[i])) {
                return nullptr;
            }
        }
        if (region_.changes != broadphase_.changes()) {
            region_.objects.objects.clear();
            broadphase_.aabbTest(region_.low, region_.high, region_.objects);
            region_.changes = broadphase_.changes();
        }
        return &region_.objects.objects;
    }

    static const btDbvtVolume& BoundsOf(const btCollisionObject& object) {
        return static_cast<const btDbvtProxy*>(object.getBroadphaseHandle())->leaf->volume;
    }

    // Calls `test(handle, world pose)` for every collider of the candidate objects: a static
    // collider or a body's trigger on its own object, a body's solids through its compound.
    template <class Test>
    void ForEachShape(const std::vector<const btCollisionObject*>& objects, bool hitTriggers,
                      Test&& test) const {
        for (const btCollisionObject* object : objects) {
            if (!hitTriggers && (object->getUserIndex3() & kFlagTrigger) != 0) {
                continue;
            }
            if (object->getUserIndex() != 0) {
                test(static_cast<ColliderHandle>(object->getUserIndex()),
                     object->getWorldTransform());
                continue;
            }
            const Body& body = bodies_[static_cast<BodyHandle>(object->getUserIndex2())];
            for (ColliderHandle h : body.solids) {
                test(h, object->getWorldTransform() *
                            body.compound->getChildTransform(colliders_[h].child));
            }
        }
    }

    // Every object whose bounds overlap a box; the exact tests come after.
    struct BoxCandidates final : btBroadphaseAabbCallback {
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

    // Bullet's broadphase, counting the changes to what it holds and where, so that the
    // candidates of a query region are known to be stale.
    class Broadphase final : public btDbvtBroadphase {
    public:
        std::uint64_t changes() const { return changes_; }

        btBroadphaseProxy* createProxy(const btVector3& low, const btVector3& high, int shapeType,
                                       void* user, int group, int mask,
                                       btDispatcher* dispatcher) override {
            ++changes_;
            return btDbvtBroadphase::createProxy(low, high, shapeType, user, group, mask,
                                                 dispatcher);
        }
        void destroyProxy(btBroadphaseProxy* proxy, btDispatcher* dispatcher) override {
            ++changes_;
            btDbvtBroadphase::destroyProxy(proxy, dispatcher);
        }
        void setAabb(btBroadphaseProxy* proxy, const btVector3& low, const btVector3& high,
                     btDispatcher* dispatcher) override {
            ++changes_;
            btDbvtBroadphase::setAabb(proxy, low, high, dispatcher);
        }

    private:
        std::uint64_t changes_ = 0;
    };

    struct QueryRegion {
        bool open = false;
        btVector3 low;
        btVector3 high;
        std::uint64_t changes = 0;  // of the broadphase, when the objects were found
        BoxCandidates objects;
    };

    int ObjectFlags(const Collider& c) const {
        int flags = c.desc.trigger ? kFlagTrigger : 0;
        if (c.desc.body != kNoHandle && !bodies_[c.desc.body].kinematic) {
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
                body.compound->getChildShape(i)->calculateLocalInertia(
                    body.mass / static_cast<float>(count), part);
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
            const float e = SmallestExtent(colliders_[h].desc.shape);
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
                shape = colliders_[body.solids.front()].shape.get();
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

    void ReadManifolds() {
        const int count = dispatcher_.getNumManifolds();
        for (int i = 0; i < count; ++i) {
            const btPersistentManifold* manifold = dispatcher_.getManifoldByIndexInternal(i);
            const btCollisionObject& o0 = *manifold->getBody0();
            const btCollisionObject& o1 = *manifold->getBody1();
            const bool trigger = ((o0.getUserIndex3() | o1.getUserIndex3()) & kFlagTrigger) != 0;
            const btScalar slop = trigger ? 0 : kTouchSlop;
            // Between two single shapes every point is of the same pair, and the pair's first
            // point is the one its contact keeps: the others need not be listed.
            const bool onePair =
                !o0.getCollisionShape()->isCompound() && !o1.getCollisionShape()->isCompound();
            for (int j = 0; j < manifold->getNumContacts(); ++j) {
                const btManifoldPoint& point = manifold->getContactPoint(j);
                if (point.getDistance() > slop) {
                    continue;
                }
                const ColliderHandle a = books_.ColliderOf(o0, point.m_index0);
                const ColliderHandle b = books_.ColliderOf(o1, point.m_index1);
                if (a != kNoHandle && b != kNoHandle) {
                    contacts_.push_back({a, b, FromBt(point.getPositionWorldOnB()),
                                         FromBt(point.m_normalWorldOnB)});
                    if (onePair) {
                        break;
                    }
                }
            }
        }
    }

    btSphereBoxCollisionAlgorithm::CreateFunc sphereBox_;
    btSphereBoxCollisionAlgorithm::CreateFunc boxSphere_;
    bullet::Books books_;
    SlotTable<Body>& bodies_ = books_.bodies;
    SlotTable<Collider>& colliders_ = books_.colliders;
    bullet::TriggerOverlaps triggers_{books_};
    btDefaultCollisionConfiguration configuration_;
    bullet::Dispatcher dispatcher_;
    mutable Broadphase broadphase_;  // its queries are not marked const
    btSequentialImpulseConstraintSolver solver_;
    PairFilter filter_;
    DynamicsWorld world_;

    bullet::Sweeper sweeper_{books_, world_};
    std::vector<Contact> contacts_;
    mutable RayCandidates rayCandidates_;
    mutable BoxCandidates castCandidates_;
    mutable QueryRegion region_;
};

}  // namespace

std::unique_ptr<Backend> MakeBulletBackend() {
    return std::make_unique<BulletBackend>();
}

}  // namespace engine::physics
