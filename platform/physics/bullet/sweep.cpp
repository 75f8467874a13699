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

// Balls take the closed-form sphere sweep against candidates from the broadphase; other shapes
// take Bullet's convex cast, which is slower but general.
void Sweeper::SweepCollider(BodyHandle body, ColliderHandle handle, const btTransform& from,
                            const btTransform& to, bool blocking) {
    const Collider& c = books_.colliders[handle];
    const btVector3 motion = to.getOrigin() - from.getOrigin();
    if (c.desc.shape.type != ShapeType::Sphere) {
        SweepCollector collector(books_, body, handle, c.desc.trigger, blocking, motion);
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
    world_.getBroadphase()->aabbTest(low, high, candidates_);
    const Vec3 p0 = FromBt(from.getOrigin());
    const Vec3 p1 = FromBt(to.getOrigin());
    for (const btCollisionObject* object : candidates_.objects) {
        const int flags = object->getUserIndex3();
        const bool otherTrigger = (flags & kFlagTrigger) != 0;
        // Solid against solid matters only to stop a body that moves farther than its size in
        // a step; slower ones are the contact solver's.
        if (object->getUserIndex2() == static_cast<int>(body) ||
            (!c.desc.trigger && !otherTrigger && (!blocking || !object->hasContactResponse()))) {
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
