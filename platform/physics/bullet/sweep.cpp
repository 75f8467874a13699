// The sweep of the Bullet backend: each step, a dynamic body's colliders are cast from where the
// step began to where it ended, so that a fast ball neither tunnels through a thin solid nor skips
// a trigger it passed through within the step.
#include "platform/physics/bullet/sweep.h"

#include <algorithm>

#include "platform/physics/bullet/convert.h"
#include "platform/physics/bullet/queries.h"

namespace engine::physics::bullet {
namespace {

// A body is swept once a step moves it by this share of its smallest collider extent. Below that
// the overlap test at each step start catches everything but a graze shallower than a millimetre or
// so.
constexpr float kSweepFromExtent = 0.1f;
constexpr btScalar kStopInside = 0.003f;

// A sphere about the shape's centre that holds it.
float BoundingRadius(const ShapeDesc& shape) {
    switch (shape.type) {
        case ShapeType::Box:
            return glm::length(shape.halfExtents);
        case ShapeType::Sphere:
            return shape.radius;
        case ShapeType::Capsule:
            return std::max(shape.radius, 0.5f * shape.height);
    }
    return 0.0f;
}

}  // namespace

// Collects what one collider of a moving body meets along its sweep: trigger pairs, and for a
// solid collider the solids that it runs into.
struct Sweeper::SweepCollector final : btCollisionWorld::ConvexResultCallback {
    SweepCollector(const Books& owner, BodyHandle body, ColliderHandle swept, bool sweptTrigger,
                   bool blocking, btVector3 motion)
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
    const Books& owner_;
    BodyHandle body_;
    ColliderHandle swept_;
    bool sweptTrigger_;
    bool blocking_;
    btVector3 motion_;
};

void Sweeper::Sweep(BodyHandle handle, std::vector<Contact>& contacts) {
    Body& body = books_.bodies[handle];
    const btVector3 motion = body.rigid->getWorldTransform().getOrigin() - body.start.getOrigin();
    const btScalar distance = motion.length();
    if (body.smallestExtent <= 0 || distance < kSweepFromExtent * body.smallestExtent) {
        return;
    }
    hits_.clear();
    known_.clear();
    for (const Contact& k : contacts) {
        known_.emplace_back(std::min(k.a, k.b), std::max(k.a, k.b));
    }
    std::sort(known_.begin(), known_.end());
    const bool fast = distance > body.smallestExtent;
    for (ColliderHandle h : body.solids) {
        const btTransform local = body.compound->getChildTransform(books_.colliders[h].child);
        SweepCollider(handle, h, body.start * local, body.rigid->getWorldTransform() * local, fast);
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
        books_.PlaceTriggers(world_, body);
    }
    const std::size_t solidHits = hits_.size();
    for (ColliderHandle h : body.triggers) {
        const btTransform local = ToBt(books_.colliders[h].desc.pose);
        SweepCollider(handle, h, body.start * local, body.rigid->getWorldTransform() * local,
                      false);
    }
    for (std::size_t i = 0; i < hits_.size(); ++i) {
        const SweepHit& hit = hits_[i];
        if (!hit.blocks && (i >= solidHits || hit.fraction <= stop)) {
            contacts.push_back(hit.contact);
            contacts.back().time = static_cast<float>(hit.fraction);
        }
    }
}

bool Sweeper::Known(ColliderHandle a, const btCollisionObject& other) const {
    const auto known = [&](ColliderHandle b) {
        return std::binary_search(known_.begin(), known_.end(),
                                  std::make_pair(std::min(a, b), std::max(a, b)));
    };
    if (other.getUserIndex() != 0) {
        return known(static_cast<ColliderHandle>(other.getUserIndex()));
    }
    // A body's solids: known only when every one of them is.
    const Body& body = books_.bodies[static_cast<BodyHandle>(other.getUserIndex2())];
    return !body.solids.empty() && std::all_of(body.solids.begin(), body.solids.end(), known);
}

bool Sweeper::Wanted(BodyHandle body, ColliderHandle handle, bool sweptTrigger, bool blocking,
                     const btCollisionObject& other) const {
    if (other.getUserIndex2() == static_cast<int>(body)) {
        return false;
    }
    const bool otherTrigger = (other.getUserIndex3() & kFlagTrigger) != 0;
    if (sweptTrigger || otherTrigger) {
        return !Known(handle, other);
    }
    // Solid against solid matters only to stop a body that moves farther than its size in a step;
    // slower ones are the contact solver's, and so is a solid it touched as the step began (the
    // step's solver held it out of that one before it moved).
    return blocking && other.hasContactResponse() && !Known(handle, other);
}

bool Sweeper::MayMeet(Vec3 from, Vec3 to, float bound, const btCollisionObject& other) const {
    // The exact sphere sweep against each of the other's shapes, whose sizes hold their margins.
    const auto meets = [&](ColliderHandle h, const btTransform& pose) {
        return SweepSphere(from, to, bound, books_.colliders[h].desc.shape, FromBt(pose))
            .has_value();
    };
    if (other.getUserIndex() != 0) {
        return meets(static_cast<ColliderHandle>(other.getUserIndex()), other.getWorldTransform());
    }
    const Body& body = books_.bodies[static_cast<BodyHandle>(other.getUserIndex2())];
    return std::any_of(body.solids.begin(), body.solids.end(), [&](ColliderHandle h) {
        return meets(h, other.getWorldTransform() *
                            body.compound->getChildTransform(books_.colliders[h].child));
    });
}

void Sweeper::FindCandidates(const btVector3& low, const btVector3& high) {
    candidates_.objects.clear();
    world_.getBroadphase()->aabbTest(low, high, candidates_);
    std::erase_if(candidates_.objects, [&](const btCollisionObject* object) {
        const btBroadphaseProxy* bounds = object->getBroadphaseHandle();
        return bounds->m_aabbMin.x() > high.x() || bounds->m_aabbMax.x() < low.x() ||
               bounds->m_aabbMin.y() > high.y() || bounds->m_aabbMax.y() < low.y() ||
               bounds->m_aabbMin.z() > high.z() || bounds->m_aabbMax.z() < low.z();
    });
}

// Balls take the closed-form sphere sweep; other shapes Bullet's convex cast, which is slower but
// general. Both against the candidates of one broadphase query over the path.
void Sweeper::SweepCollider(BodyHandle body, ColliderHandle handle, const btTransform& from,
                            const btTransform& to, bool blocking) {
    const Collider& c = books_.colliders[handle];
    const btVector3 motion = to.getOrigin() - from.getOrigin();
    if (c.desc.shape.type != ShapeType::Sphere) {
        // The bounds of the whole motion, turning included, as Bullet's own sweep takes them.
        btVector3 linear;
        btVector3 angular;
        btTransformUtil::calculateVelocity(from, to, 1, linear, angular);
        btTransform turn = btTransform::getIdentity();
        turn.setRotation(from.getRotation());
        btVector3 low;
        btVector3 high;
        c.shape->calculateTemporalAabb(turn, linear, angular, 1, low, high);
        FindCandidates(from.getOrigin() + low, from.getOrigin() + high);
        SweepCollector collector(books_, body, handle, c.desc.trigger, blocking, motion);
        const btScalar allowed = world_.getDispatchInfo().m_allowedCcdPenetration;
        // However it turns on the way, the shape stays within this sphere about its centre.
        const float bound = BoundingRadius(c.desc.shape);
        const Vec3 p0 = FromBt(from.getOrigin());
        const Vec3 p1 = FromBt(to.getOrigin());
        for (const btCollisionObject* object : candidates_.objects) {
            if (!Wanted(body, handle, c.desc.trigger, blocking, *object) ||
                !MayMeet(p0, p1, bound, *object)) {
                continue;
            }
            auto* other = const_cast<btCollisionObject*>(object);
            btCollisionWorld::objectQuerySingle(c.shape.get(), from, to, other,
                                                other->getCollisionShape(),
                                                other->getWorldTransform(), collector, allowed);
        }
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
    FindCandidates(low, high);
    const Vec3 p0 = FromBt(from.getOrigin());
    const Vec3 p1 = FromBt(to.getOrigin());
    for (const btCollisionObject* object : candidates_.objects) {
        const bool otherTrigger = (object->getUserIndex3() & kFlagTrigger) != 0;
        if (!Wanted(body, handle, c.desc.trigger, blocking, *object)) {
            continue;
        }
        auto test = [&](ColliderHandle other, const btTransform& pose) {
            const auto touch =
                SweepSphere(p0, p1, r, books_.colliders[other].desc.shape, FromBt(pose));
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
            test(static_cast<ColliderHandle>(object->getUserIndex()), object->getWorldTransform());
            continue;
        }
        const Body& other = books_.bodies[static_cast<BodyHandle>(object->getUserIndex2())];
        for (ColliderHandle h : other.solids) {
            test(h, object->getWorldTransform() *
                        other.compound->getChildTransform(books_.colliders[h].child));
        }
    }
}

}  // namespace engine::physics::bullet
