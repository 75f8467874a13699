// The physics world: a core system that steps the simulation at each fixed step, writes the bodies'
// poses back to their transforms and calls the contact hooks of the objects involved.
#pragma once

#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <vector>

#include "platform/core/math.h"
#include "platform/core/system.h"
#include "platform/physics/backend.h"
#include "platform/physics/gravity.h"

namespace engine {

class Collider;
class Rigidbody;
class SceneObject;
class Transform;

struct RaycastHit {
    Vec3 point{0.0f};
    Vec3 normal{0.0f};
    float distance = 0.0f;
    Collider* collider = nullptr;

    Rigidbody* rigidbody() const;
    Transform& transform() const;
};

class PhysicsWorld final : public System {
public:
    // The program chooses the backend (the game's is physics::MakeBulletBackend(), tests may take
    // physics::MakeNullBackend()).
    explicit PhysicsWorld(std::unique_ptr<physics::Backend> backend);
    ~PhysicsWorld() override;

    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    // The physics world of the current engine world, or nullptr when it has none.
    static PhysicsWorld* Current();

    Vec3 gravity() const { return gravity_; }
    // A gravity with a NaN or infinite component is refused with a warning.
    void SetGravity(Vec3 gravity);

    // Whether ray casts hit trigger colliders; they do unless switched off.
    bool queriesHitTriggers() const { return queriesHitTriggers_; }
    void SetQueriesHitTriggers(bool hit) { queriesHitTriggers_ = hit; }

    // The nearest collider along the ray within `maxDistance`, ignoring any collider that contains
    // the origin. A zero or non-finite direction, a non-finite origin or a distance that is not
    // positive hits nothing. Sees every transform as it stands now.
    std::optional<RaycastHit> Raycast(Vec3 origin, Vec3 direction,
                                      float maxDistance = std::numeric_limits<float>::infinity());
    // The first collider that a sphere of `radius` touches as its centre moves from `origin` along
    // `direction` for up to `maxDistance`, ignoring any collider it touches at the start: the
    // hit's `distance` is how far the centre went, its `point` where the sphere touches. Triggers
    // count as for rays. The bad inputs of Raycast, and a radius that is not positive, hit nothing.
    std::optional<RaycastHit> SphereCast(Vec3 origin, float radius, Vec3 direction,
                                         float maxDistance);

    // While a burst is open (they nest), rays see the scene as it stood at its first ray: the
    // world is brought up to date once, not before every ray. For many rays in a row with nothing
    // moved between them, such as the segments of a predicted arc. See engine::RayBurst.
    void BeginRayBurst() { ++rayBursts_; }
    // A burst whose rays and sphere casts stay within the box from `low` to `high` (an arc's
    // bounds): those that do take what they may meet from one query over the box, not one each.
    // The region of a burst opened inside another is not used.
    void BeginRayBurst(Vec3 low, Vec3 high);
    void EndRayBurst();

    void FixedStep(float dt) override;
    void OnComponentAdded(Component& component) override;
    void OnComponentRemoved(Component& component) override;

private:
    struct BodyEntry;
    struct ColliderEntry;
    struct Touch;
    struct Event;

    // A ray (radius 0) or a sphere cast.
    std::optional<RaycastHit> Cast(Vec3 origin, float radius, Vec3 direction, float maxDistance);
    void Sync();
    void SyncCollider(int slot, bool attachmentsChanged);
    void SyncBody(int slot);
    // The body of an active collider: the nearest Rigidbody on its object or an ancestor.
    static Rigidbody* FindBody(ColliderEntry& entry);
    // Whether the collider's object and ancestors still stand as when FindBody last looked.
    static bool SameChain(const ColliderEntry& entry);
    void ApplyPendingMotion(float dt);
    void WriteBack();
    void CollectEvents();
    void Dispatch();
    void Deliver(const Event& event);
    void EndContacts(int colliderSlot, bool now);
    void RemoveCollider(int slot);
    void DestroyBackendCollider(ColliderEntry& entry);
    void DestroyBackendBody(BodyEntry& entry);
    int ColliderSlotOf(physics::ColliderHandle handle) const;

    std::unique_ptr<physics::Backend> backend_;
    Vec3 gravity_ = physics::DefaultGravity();
    bool queriesHitTriggers_ = true;
    int rayBursts_ = 0;
    bool burstSynced_ = false;

    std::vector<BodyEntry> bodies_;
    std::vector<int> freeBodies_;
    std::vector<ColliderEntry> colliders_;
    std::vector<int> freeColliders_;
    std::vector<int> slotByHandle_;  // backend collider handle -> collider slot
    std::uint32_t nextId_ = 1;
    bool attachmentsChanged_ = false;  // a body came or went: colliders may belong elsewhere now

    std::vector<Touch> touching_;  // sorted by the pair of collider ids
    std::vector<Touch> current_;
    std::vector<Event> events_;
    std::vector<Event> pendingExits_;
};

}  // namespace engine
