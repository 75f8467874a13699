#include "platform/physics/physics_world.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

#include <glm/gtc/quaternion.hpp>

#include "platform/core/component.h"
#include "platform/core/hook_guard.h"
#include "platform/core/log.h"
#include "platform/core/scene_object.h"
#include "platform/core/transform.h"
#include "platform/core/world.h"
#include "platform/physics/collider.h"
#include "platform/physics/collision.h"
#include "platform/physics/rigidbody.h"

namespace engine {
namespace {

using physics::kNoHandle;
using physics::Pose;

// Rays longer than this are cut to it; the simulation library cannot cast an infinite segment.
constexpr float kLongestRay = 1.0e5f;

// Poses read back through a transform hierarchy pick up rounding; below these a pose counts as
// unchanged, so that nothing is re-sent every step.
bool SamePose(const Pose& a, const Pose& b) {
    const Vec3 d = a.position - b.position;
    return glm::dot(d, d) <= 1e-10f && std::abs(glm::dot(a.rotation, b.rotation)) >= 1.0f - 1e-7f;
}

// A root's world values are its local ones, read without working out its matrix: the position as
// the matrix gives it, where adding zero turns a negative zero positive (finite values).
Pose WorldPose(const Transform& transform) {
    if (transform.parent() == nullptr) {
        return {transform.localPosition() + Vec3(0.0f), transform.localRotation()};
    }
    return {transform.position(), transform.rotation()};
}

Vec3 LossyScale(const Transform& transform) {
    return transform.parent() == nullptr ? transform.localScale() : transform.lossyScale();
}

Pose RelativePose(const Pose& parent, const Pose& child) {
    const Quat inverse = glm::conjugate(parent.rotation);
    return {inverse * (child.position - parent.position), glm::normalize(inverse * child.rotation)};
}

std::uint64_t PairKey(std::uint32_t a, std::uint32_t b) {
    return (static_cast<std::uint64_t>(std::min(a, b)) << 32) | std::max(a, b);
}

}  // namespace

struct PhysicsWorld::BodyEntry {
    Rigidbody* rigidbody = nullptr;
    SceneObject* object = nullptr;
    Transform* transform = nullptr;
    physics::BodyHandle handle = kNoHandle;
    // As last given to the backend.
    float mass = 1.0f;
    bool kinematic = false;
    bool useGravity = true;
    Pose pose;
    std::uint64_t version = 0;  // of its transform, when last synced
    Vec3 velocityBefore{0.0f};  // at the start of the current step, for relative velocities
};

struct PhysicsWorld::ColliderEntry {
    Collider* collider = nullptr;
    SceneObject* object = nullptr;
    Transform* transform = nullptr;
    std::uint32_t id = 0;  // never reused, so that a contact names its colliders for good
    physics::ColliderHandle handle = kNoHandle;
    // As last given to the backend.
    Rigidbody* body = nullptr;
    int bodySlot = -1;
    physics::ShapeDesc shape;
    bool trigger = false;
    Pose pose;
    std::uint64_t version = 0;   // of its transform, when last synced
    std::uint32_t revision = 0;  // of its settings, when last synced
    Vec3 scale{1.0f};            // its transform's lossy scale, when last synced
    // Its object and the ancestors up to the one that holds its body (or up to the root), as
    // found by the last search for its body: while they stand so, the body is the same one.
    std::vector<const Transform*> chain;
};

struct PhysicsWorld::Touch {
    std::uint64_t key = 0;
    bool trigger = false;
    int slotA = -1;  // the collider with the smaller id
    int slotB = -1;
    std::uint32_t idA = 0;
    std::uint32_t idB = 0;
    Vec3 point{0.0f};
    Vec3 normal{0.0f};  // from B towards A
    float time = 1.0f;  // share of the step at which the pair first touched
};

struct PhysicsWorld::Event {
    Touch touch;
    bool enter = false;
    bool queued = false;  // an exit taken off the touching list already, when a collider left
};

PhysicsWorld::PhysicsWorld(std::unique_ptr<physics::Backend> backend)
    : backend_(std::move(backend)) {
    backend_->SetGravity(gravity_);
    // Components made before the world had physics join now.
    if (World* world = World::CurrentOrNull()) {
        for (SceneObject* object : world->objects()) {
            for (Component* component : object->components()) {
                OnComponentAdded(*component);
            }
        }
    }
}

PhysicsWorld::~PhysicsWorld() {
    for (ColliderEntry& entry : colliders_) {
        if (entry.collider != nullptr) {
            entry.collider->slot_ = -1;
        }
    }
    for (BodyEntry& entry : bodies_) {
        if (entry.rigidbody != nullptr) {
            entry.rigidbody->slot_ = -1;
        }
    }
}

PhysicsWorld* PhysicsWorld::Current() {
    World* world = World::CurrentOrNull();
    return world != nullptr ? world->GetSystem<PhysicsWorld>() : nullptr;
}

void PhysicsWorld::SetGravity(Vec3 gravity) {
    if (!IsFinite(gravity)) {
        Log::Warning("Physics: refused a gravity that is not finite");
        return;
    }
    gravity_ = gravity;
    backend_->SetGravity(gravity);
}

// ---- registration

void PhysicsWorld::OnComponentAdded(Component& component) {
    if (auto* collider = dynamic_cast<Collider*>(&component)) {
        int slot;
        if (!freeColliders_.empty()) {
            slot = freeColliders_.back();
            freeColliders_.pop_back();
        } else {
            slot = static_cast<int>(colliders_.size());
            colliders_.emplace_back();
        }
        colliders_[slot] = ColliderEntry{};
        colliders_[slot].collider = collider;
        colliders_[slot].object = &collider->object();
        colliders_[slot].transform = &collider->transform();
        colliders_[slot].id = nextId_++;
        collider->slot_ = slot;
    } else if (auto* rigidbody = dynamic_cast<Rigidbody*>(&component)) {
        int slot;
        if (!freeBodies_.empty()) {
            slot = freeBodies_.back();
            freeBodies_.pop_back();
        } else {
            slot = static_cast<int>(bodies_.size());
            bodies_.emplace_back();
        }
        bodies_[slot] = BodyEntry{};
        bodies_[slot].rigidbody = rigidbody;
        bodies_[slot].object = &rigidbody->object();
        bodies_[slot].transform = &rigidbody->transform();
        rigidbody->slot_ = slot;
        attachmentsChanged_ = true;
    }
}

void PhysicsWorld::OnComponentRemoved(Component& component) {
    if (auto* collider = dynamic_cast<Collider*>(&component)) {
        if (collider->slot_ >= 0) {
            RemoveCollider(collider->slot_);
        }
    } else if (auto* rigidbody = dynamic_cast<Rigidbody*>(&component)) {
        const int slot = rigidbody->slot_;
        if (slot < 0) {
            return;
        }
        // Its colliders stay registered and become static, or join another body, at the next sync.
        for (ColliderEntry& entry : colliders_) {
            if (entry.collider != nullptr && entry.body == rigidbody) {
                DestroyBackendCollider(entry);
            }
        }
        DestroyBackendBody(bodies_[slot]);
        bodies_[slot] = BodyEntry{};
        rigidbody->slot_ = -1;
        freeBodies_.push_back(slot);
        attachmentsChanged_ = true;
    }
}

void PhysicsWorld::RemoveCollider(int slot) {
    // The collider is about to go: its contacts end now, while both sides can still be told.
    EndContacts(slot, true);
    ColliderEntry& entry = colliders_[slot];
    DestroyBackendCollider(entry);
    entry.collider->slot_ = -1;
    entry = ColliderEntry{};
    freeColliders_.push_back(slot);
}

void PhysicsWorld::DestroyBackendCollider(ColliderEntry& entry) {
    if (entry.handle == kNoHandle) {
        return;
    }
    backend_->DestroyCollider(entry.handle);
    slotByHandle_[physics::HandleIndex(entry.handle)] = -1;
    entry.handle = kNoHandle;
    entry.body = nullptr;
    entry.bodySlot = -1;
}

void PhysicsWorld::DestroyBackendBody(BodyEntry& entry) {
    if (entry.handle == kNoHandle) {
        return;
    }
    backend_->DestroyBody(entry.handle);
    entry.handle = kNoHandle;
}

int PhysicsWorld::ColliderSlotOf(physics::ColliderHandle handle) const {
    // The table is by slot index; a handle that is not the live one of its slot finds nothing.
    const std::size_t index = physics::HandleIndex(handle);
    if (handle == kNoHandle || index >= slotByHandle_.size())
        return -1;
    const int slot = slotByHandle_[index];
    return slot >= 0 && colliders_[static_cast<std::size_t>(slot)].handle == handle ? slot : -1;
}

// ---- bringing the backend up to date with the scene

void PhysicsWorld::Sync() {
    // Bodies first, so that colliders can join them; a body that goes takes its colliders out
    // first. Transform versions and collider revisions let whatever did not change since the last
    // sync pass at the cost of a few compares, made here, so that only what changed costs a call.
    for (int slot = 0; slot < static_cast<int>(bodies_.size()); ++slot) {
        const BodyEntry& entry = bodies_[slot];
        if (entry.rigidbody == nullptr) {
            continue;
        }
        // An inactive body is out of the simulation: once it has left, there is nothing to do.
        const Rigidbody& rigidbody = *entry.rigidbody;
        const bool due =
            entry.object->activeInHierarchy()
                ? entry.handle == kNoHandle || entry.version != entry.transform->version() ||
                      entry.kinematic != rigidbody.isKinematic_ || entry.mass != rigidbody.mass_ ||
                      entry.useGravity != rigidbody.useGravity_
                : entry.handle != kNoHandle;
        if (due) {
            SyncBody(slot);
        }
    }
    const bool attachments = std::exchange(attachmentsChanged_, false);
    for (int slot = 0; slot < static_cast<int>(colliders_.size()); ++slot) {
        ColliderEntry& entry = colliders_[slot];
        if (entry.collider == nullptr) {
            continue;
        }
        // So is a collider turned off or inactive.
        const bool on = entry.collider->enabled_ && entry.object->activeInHierarchy();
        if (!on) {
            if (entry.handle != kNoHandle) {
                SyncCollider(slot, attachments);
            }
            continue;
        }
        const bool settled = !attachments && entry.handle != kNoHandle &&
                             entry.revision == entry.collider->revision_;
        if (settled && entry.version == entry.transform->version()) {
            continue;
        }
        // A collider on its body's own object stays where it is on the body when the object
        // moves; only a new scale re-shapes it.
        if (settled && entry.body != nullptr && &entry.body->object() == entry.object &&
            LossyScale(*entry.transform) == entry.scale) {
            entry.version = entry.transform->version();
            continue;
        }
        SyncCollider(slot, attachments);
    }
}

void PhysicsWorld::SyncBody(int slot) {
    BodyEntry& entry = bodies_[slot];
    Rigidbody& rigidbody = *entry.rigidbody;
    if (!entry.object->activeInHierarchy()) {
        if (entry.handle != kNoHandle) {
            // Its colliders are on the same inactive branch: they leave with it.
            for (int c = 0; c < static_cast<int>(colliders_.size()); ++c) {
                if (colliders_[c].collider != nullptr && colliders_[c].bodySlot == slot) {
                    DestroyBackendCollider(colliders_[c]);
                    EndContacts(c, false);
                }
            }
            DestroyBackendBody(entry);
        }
        return;
    }
    if (!std::isfinite(rigidbody.mass_) || rigidbody.mass_ <= 0.0f) {
        // Only a file can get a bad mass past SetMass.
        Log::Warning("Rigidbody on '" + entry.object->name() + "': mass " +
                     std::to_string(rigidbody.mass_) + " is not a positive number; using 1");
        rigidbody.mass_ = 1.0f;
    }
    Transform& transform = *entry.transform;
    if (entry.handle == kNoHandle) {
        physics::BodyDesc desc;
        desc.pose = WorldPose(transform);
        desc.mass = rigidbody.mass_;
        desc.kinematic = rigidbody.isKinematic_;
        desc.useGravity = rigidbody.useGravity_;
        entry.handle = backend_->CreateBody(desc);
        entry.mass = desc.mass;
        entry.kinematic = desc.kinematic;
        entry.useGravity = desc.useGravity;
        entry.pose = desc.pose;
        entry.version = transform.version();
        rigidbody.velocitySet_ = !entry.kinematic;
        return;
    }
    if (entry.kinematic != rigidbody.isKinematic_) {
        entry.kinematic = rigidbody.isKinematic_;
        backend_->SetBodyKinematic(entry.handle, entry.kinematic);
    }
    if (entry.mass != rigidbody.mass_) {
        entry.mass = rigidbody.mass_;
        backend_->SetBodyMass(entry.handle, entry.mass);
    }
    if (entry.useGravity != rigidbody.useGravity_) {
        entry.useGravity = rigidbody.useGravity_;
        backend_->SetBodyUseGravity(entry.handle, entry.useGravity);
    }
    if (entry.version != transform.version()) {
        entry.version = transform.version();
        const Pose pose = WorldPose(transform);
        if (!SamePose(entry.pose, pose)) {
            entry.pose = pose;
            backend_->SetBodyPose(entry.handle, pose);
        }
    }
}

void PhysicsWorld::SyncCollider(int slot, bool attachmentsChanged) {
    ColliderEntry& entry = colliders_[slot];
    Collider& collider = *entry.collider;
    if (!collider.enabled_ || !entry.object->activeInHierarchy()) {
        if (entry.handle != kNoHandle) {
            DestroyBackendCollider(entry);
            EndContacts(slot, false);
        }
        return;
    }
    Transform& transform = *entry.transform;
    // A collider keeps its body until a body comes or goes or its object's line of ancestors
    // changes (it or one of them was moved elsewhere in the hierarchy).
    Rigidbody* body = entry.handle != kNoHandle && !attachmentsChanged && SameChain(entry)
                          ? entry.body
                          : FindBody(entry);
    if (entry.handle != kNoHandle && body != entry.body) {
        DestroyBackendCollider(entry);  // it joins its new body (or none) below
    }
    const physics::ShapeDesc shape = collider.WorldShape(LossyScale(transform));
    Pose pose{transform.TransformPoint(collider.center()), transform.rotation()};
    int bodySlot = -1;
    if (body != nullptr) {
        bodySlot = body->slot_;
        if (bodySlot < 0 || bodies_[bodySlot].handle == kNoHandle) {
            return;  // its body is not in the simulation (yet)
        }
        pose = RelativePose(bodies_[bodySlot].pose, pose);
    }
    entry.version = transform.version();
    entry.revision = collider.revision_;
    entry.scale = LossyScale(transform);
    if (entry.handle != kNoHandle && shape == entry.shape &&
        collider.isTrigger() == entry.trigger) {
        if (!SamePose(entry.pose, pose)) {
            entry.pose = pose;
            backend_->SetColliderPose(entry.handle, pose);
        }
        return;
    }
    // New, or its shape or kind changed: it is made anew, which keeps its contacts going.
    DestroyBackendCollider(entry);
    physics::ColliderDesc desc;
    desc.shape = shape;
    desc.trigger = collider.isTrigger();
    desc.body = body != nullptr ? bodies_[bodySlot].handle : kNoHandle;
    desc.pose = pose;
    entry.handle = backend_->CreateCollider(desc);
    entry.body = body;
    entry.bodySlot = bodySlot;
    entry.shape = shape;
    entry.trigger = desc.trigger;
    entry.pose = pose;
    const std::size_t index = physics::HandleIndex(entry.handle);
    if (slotByHandle_.size() <= index) {
        slotByHandle_.resize(index + 1, -1);
    }
    slotByHandle_[index] = slot;
}

bool PhysicsWorld::SameChain(const ColliderEntry& entry) {
    const Transform* t = entry.transform;
    for (const Transform* link : entry.chain) {
        if (t != link) {
            return false;
        }
        t = t->parent();
    }
    // A search that found no body went up to the root.
    return entry.body != nullptr || t == nullptr;
}

Rigidbody* PhysicsWorld::FindBody(ColliderEntry& entry) {
    // As Collider::attachedRigidbody() finds it: the collider is active here, and so is every
    // ancestor.
    entry.chain.clear();
    for (const Transform* t = entry.transform; t != nullptr; t = t->parent()) {
        entry.chain.push_back(t);
        if (Rigidbody* body = t->object().GetComponent<Rigidbody>()) {
            return body;
        }
    }
    return nullptr;
}

void PhysicsWorld::ApplyPendingMotion(float dt) {
    for (BodyEntry& entry : bodies_) {
        if (entry.rigidbody == nullptr || entry.handle == kNoHandle) {
            continue;
        }
        Rigidbody& rb = *entry.rigidbody;
        const bool pending = rb.velocitySet_ || rb.force_ != Vec3(0.0f) ||
                             rb.acceleration_ != Vec3(0.0f) || rb.impulse_ != Vec3(0.0f) ||
                             rb.velocityChange_ != Vec3(0.0f);
        if (pending && !entry.kinematic) {
            rb.velocity_ += (rb.force_ / rb.mass_ + rb.acceleration_) * dt +
                            rb.impulse_ / rb.mass_ + rb.velocityChange_;
            backend_->SetBodyVelocity(entry.handle, rb.velocity_, rb.angularVelocity_);
        }
        rb.velocitySet_ = false;
        rb.force_ = rb.acceleration_ = rb.impulse_ = rb.velocityChange_ = Vec3(0.0f);
        entry.velocityBefore = entry.kinematic ? Vec3(0.0f) : rb.velocity_;
    }
}

void PhysicsWorld::WriteBack() {
    for (BodyEntry& entry : bodies_) {
        if (entry.rigidbody == nullptr || entry.handle == kNoHandle || entry.kinematic) {
            continue;
        }
        Rigidbody& rb = *entry.rigidbody;
        const physics::BodyState state = backend_->GetBody(entry.handle);
        rb.velocity_ = state.velocity;
        rb.angularVelocity_ = state.angularVelocity;
        Transform& transform = *entry.transform;
        if (SamePose(entry.pose, state.pose)) {
            continue;  // at rest: the transform keeps its version, and nothing needs a sync
        }
        transform.SetPositionAndRotation(state.pose.position, state.pose.rotation);
        // What the transform reads back is what the next sync compares against; a root keeps
        // exactly what it was given.
        entry.pose = transform.parent() == nullptr ? state.pose : WorldPose(transform);
        entry.version = transform.version();
    }
    // The colliders of a moved body moved with it and stay where they were on it.
    for (ColliderEntry& entry : colliders_) {
        if (entry.handle != kNoHandle && entry.bodySlot >= 0 &&
            !bodies_[entry.bodySlot].kinematic) {
            entry.version = entry.transform->version();
        }
    }
}

// ---- stepping and contacts

void PhysicsWorld::FixedStep(float dt) {
    Sync();
    ApplyPendingMotion(dt);
    backend_->Step(dt);
    WriteBack();
    CollectEvents();
    Dispatch();
}

void PhysicsWorld::CollectEvents() {
    current_.clear();
    for (const physics::Contact& contact : backend_->Contacts()) {
        const int a = ColliderSlotOf(contact.a);
        const int b = ColliderSlotOf(contact.b);
        if (a < 0 || b < 0) {
            continue;
        }
        Touch touch;
        touch.trigger = colliders_[a].trigger || colliders_[b].trigger;
        touch.point = contact.point;
        touch.normal = contact.normal;
        touch.time = contact.time;
        touch.slotA = a;
        touch.slotB = b;
        if (colliders_[a].id > colliders_[b].id) {
            std::swap(touch.slotA, touch.slotB);
            touch.normal = -touch.normal;
        }
        touch.idA = colliders_[touch.slotA].id;
        touch.idB = colliders_[touch.slotB].id;
        touch.key = PairKey(touch.idA, touch.idB);
        current_.push_back(touch);
    }
    // Each pair once, with its earliest touch.
    auto byKey = [](const Touch& x, const Touch& y) {
        return x.key != y.key ? x.key < y.key : x.time < y.time;
    };
    std::sort(current_.begin(), current_.end(), byKey);
    current_.erase(std::unique(current_.begin(), current_.end(),
                               [](const Touch& x, const Touch& y) { return x.key == y.key; }),
                   current_.end());

    // Ends first, in pair order, then beginnings (ordered by time below).
    events_.clear();
    std::size_t i = 0;
    std::size_t j = 0;
    while (i < touching_.size() || j < current_.size()) {
        if (j == current_.size() || (i < touching_.size() && touching_[i].key < current_[j].key)) {
            events_.push_back({touching_[i++], false});
        } else if (i == touching_.size() || current_[j].key < touching_[i].key) {
            ++j;
        } else {
            // A collider that turned from trigger to solid or back ends one kind of contact and
            // begins the other.
            if (touching_[i].trigger != current_[j].trigger) {
                events_.push_back({touching_[i], false});
            }
            ++i;
            ++j;
        }
    }
    const std::size_t firstBegin = events_.size();
    for (std::size_t k = 0, t = 0; k < current_.size(); ++k) {
        while (t < touching_.size() && touching_[t].key < current_[k].key) {
            ++t;
        }
        if (t == touching_.size() || touching_[t].key != current_[k].key ||
            touching_[t].trigger != current_[k].trigger) {
            events_.push_back({current_[k], true});
        }
    }
    // Beginnings in the order they happened within the step: a ball that grazes two cells in one
    // step enters the one it met first first.
    std::stable_sort(events_.begin() + static_cast<std::ptrdiff_t>(firstBegin), events_.end(),
                     [](const Event& x, const Event& y) { return x.touch.time < y.touch.time; });
}

void PhysicsWorld::EndContacts(int colliderSlot, bool now) {
    const std::uint32_t id = colliders_[colliderSlot].id;
    std::vector<Event> ended;
    std::erase_if(touching_, [&](const Touch& touch) {
        if (touch.idA == id || touch.idB == id) {
            ended.push_back({touch, false, true});
            return true;
        }
        return false;
    });
    if (!now) {
        pendingExits_.insert(pendingExits_.end(), ended.begin(), ended.end());
        return;
    }
    // Exits already queued for this collider must be told before it goes, too.
    std::erase_if(pendingExits_, [&](const Event& event) {
        if (event.touch.idA == id || event.touch.idB == id) {
            ended.push_back(event);
            return true;
        }
        return false;
    });
    for (const Event& event : ended) {
        Deliver(event);
    }
}

void PhysicsWorld::Dispatch() {
    // Callbacks may add, enable, disable or remove anything, this world's entries included: every
    // event is checked against the current state just before it is delivered.
    std::vector<Event> events = std::move(pendingExits_);
    pendingExits_.clear();
    events.insert(events.end(), events_.begin(), events_.end());
    events_.clear();
    auto find = [this](std::uint64_t key) {
        return std::lower_bound(touching_.begin(), touching_.end(), key,
                                [](const Touch& t, std::uint64_t k) { return t.key < k; });
    };
    for (const Event& event : events) {
        const Touch& touch = event.touch;
        auto at = find(touch.key);
        const bool listed = at != touching_.end() && at->key == touch.key;
        if (event.enter) {
            const ColliderEntry& a = colliders_[touch.slotA];
            const ColliderEntry& b = colliders_[touch.slotB];
            if (listed || a.id != touch.idA || b.id != touch.idB || a.handle == kNoHandle ||
                b.handle == kNoHandle) {
                continue;
            }
            touching_.insert(at, touch);
        } else if (listed) {
            touching_.erase(at);
        } else if (!event.queued) {
            continue;  // a callback ended this contact already
        }
        Deliver(event);
    }
}

void PhysicsWorld::Deliver(const Event& event) {
    const Touch& touch = event.touch;
    if (colliders_[touch.slotA].id != touch.idA || colliders_[touch.slotB].id != touch.idB) {
        return;  // one side went in the meantime; its exit was delivered as it went
    }
    Collider& a = *colliders_[touch.slotA].collider;
    Collider& b = *colliders_[touch.slotB].collider;
    auto velocityOf = [this](const ColliderEntry& entry) {
        return entry.bodySlot >= 0 ? bodies_[entry.bodySlot].velocityBefore : Vec3(0.0f);
    };
    const Vec3 va = velocityOf(colliders_[touch.slotA]);
    const Vec3 vb = velocityOf(colliders_[touch.slotB]);

    auto tell = [&](Collider& self, Collider& other, Vec3 normal, Vec3 relative) {
        std::vector<SceneObject*> targets{&self.object()};
        Rigidbody* body = self.slot_ >= 0 ? colliders_[self.slot_].body : nullptr;
        if (body != nullptr && &body->object() != &self.object()) {
            targets.push_back(&body->object());
        }
        for (SceneObject* target : targets) {
            // An object marked for destruction still hears of contacts until it goes at the end of
            // the frame; once its destruction has begun it is inactive and hears nothing.
            if (!target->activeInHierarchy()) {
                continue;
            }
            for (Behaviour* behaviour : target->GetComponents<Behaviour>()) {
                if (!behaviour->enabled()) {
                    continue;
                }
                if (touch.trigger) {
                    if (event.enter) {
                        GuardedCall(*behaviour, "OnTriggerEnter",
                                    [&] { behaviour->OnTriggerEnter(other); });
                    } else {
                        GuardedCall(*behaviour, "OnTriggerExit",
                                    [&] { behaviour->OnTriggerExit(other); });
                    }
                    continue;
                }
                std::vector<ContactPoint> points;
                if (event.enter) {
                    points.push_back({touch.point, normal});
                }
                Collision collision(other, relative, std::move(points));
                if (event.enter) {
                    GuardedCall(*behaviour, "OnCollisionEnter",
                                [&] { behaviour->OnCollisionEnter(collision); });
                } else {
                    GuardedCall(*behaviour, "OnCollisionExit",
                                [&] { behaviour->OnCollisionExit(collision); });
                }
            }
        }
    };
    tell(a, b, touch.normal, vb - va);
    tell(b, a, -touch.normal, va - vb);
}

// ---- queries

void PhysicsWorld::BeginRayBurst(Vec3 low, Vec3 high) {
    if (rayBursts_++ == 0 && IsFinite(low) && IsFinite(high)) {
        backend_->BeginQueryRegion(glm::min(low, high), glm::max(low, high));
    }
}

void PhysicsWorld::EndRayBurst() {
    if (rayBursts_ > 0 && --rayBursts_ == 0) {
        burstSynced_ = false;
        backend_->EndQueryRegion();
    }
}

std::optional<RaycastHit> PhysicsWorld::Raycast(Vec3 origin, Vec3 direction, float maxDistance) {
    return Cast(origin, 0.0f, direction, maxDistance);
}

std::optional<RaycastHit> PhysicsWorld::SphereCast(Vec3 origin, float radius, Vec3 direction,
                                                   float maxDistance) {
    if (!(radius > 0.0f) || !std::isfinite(radius)) {
        return std::nullopt;
    }
    return Cast(origin, radius, direction, maxDistance);
}

std::optional<RaycastHit> PhysicsWorld::Cast(Vec3 origin, float radius, Vec3 direction,
                                             float maxDistance) {
    const float length = glm::length(direction);
    if (!IsFinite(origin) || !IsFinite(direction) || !(length > 0.0f) || !(maxDistance > 0.0f)) {
        return std::nullopt;
    }
    if (!burstSynced_) {
        Sync();
        burstSynced_ = rayBursts_ > 0;
    }
    const float reach = std::min(maxDistance, kLongestRay);
    const auto hit =
        radius > 0.0f
            ? backend_->SphereCast(origin, radius, direction / length, reach, queriesHitTriggers_)
            : backend_->Raycast(origin, direction / length, reach, queriesHitTriggers_);
    if (!hit) {
        return std::nullopt;
    }
    const int slot = ColliderSlotOf(hit->collider);
    if (slot < 0) {
        return std::nullopt;
    }
    RaycastHit result;
    result.point = hit->point;
    result.normal = hit->normal;
    result.distance = hit->distance;
    result.collider = colliders_[slot].collider;
    return result;
}

Rigidbody* RaycastHit::rigidbody() const {
    return collider != nullptr ? collider->attachedRigidbody() : nullptr;
}

Transform& RaycastHit::transform() const {
    return collider->transform();
}

}  // namespace engine
