// The seam between the physics world and a simulation library: bodies, shapes, one fixed step,
// the contacts of that step and ray queries, in world units with the scale already folded in.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "platform/core/math.h"
#include "platform/physics/slot_table.h"

namespace engine::physics {

enum class ShapeType : std::uint8_t { Box, Sphere, Capsule };

// A shape in world size. The physics world folds the transform's scale in before it gets here.
struct ShapeDesc {
    ShapeType type = ShapeType::Box;
    Vec3 halfExtents{0.5f, 0.5f, 0.5f};  // Box
    float radius = 0.5f;                 // Sphere, Capsule
    float height = 2.0f;                 // Capsule, end caps included
    int axis = 1;                        // Capsule: 0 = x, 1 = y, 2 = z

    bool operator==(const ShapeDesc&) const = default;
};

struct Pose {
    Vec3 position{0.0f, 0.0f, 0.0f};
    Quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
};

// Handles are made by a SlotTable (slot_table.h): a slot index and a generation, 0 meaning none.
// A destroyed handle is never valid again, and a backend refuses one that is not live with
// std::invalid_argument. Callers may key their own tables by HandleIndex(handle).
using BodyHandle = std::uint32_t;
using ColliderHandle = std::uint32_t;
inline constexpr std::uint32_t kNoHandle = 0;

struct BodyDesc {
    Pose pose;
    float mass = 1.0f;
    bool kinematic = false;
    bool useGravity = true;
};

struct BodyState {
    Pose pose;
    Vec3 velocity{0.0f, 0.0f, 0.0f};
    Vec3 angularVelocity{0.0f, 0.0f, 0.0f};  // radians per second
};

struct ColliderDesc {
    ShapeDesc shape;
    bool trigger = false;
    BodyHandle body = kNoHandle;  // none: a static collider
    Pose pose;                    // relative to the body when attached to one, world otherwise
};

// Two colliders that touched in a step. `normal` points from `b` towards `a`; `point` lies on `b`.
// `time` is the share of the step at which they first touched (0: they did when it began; 1: at
// its end, or not known), so that a ball that meets two volumes in one step meets them in order.
struct Contact {
    ColliderHandle a = kNoHandle;
    ColliderHandle b = kNoHandle;
    Vec3 point{0.0f, 0.0f, 0.0f};
    Vec3 normal{0.0f, 1.0f, 0.0f};
    float time = 1.0f;
};

struct RayHit {
    ColliderHandle collider = kNoHandle;
    Vec3 point{0.0f, 0.0f, 0.0f};
    Vec3 normal{0.0f, 0.0f, 0.0f};
    float distance = 0.0f;
};

// Contract shared by every backend:
// - Dynamic bodies integrate semi-implicitly (v += g·dt, then x += v·dt) with no damping, so that a
//   closed-form flight prediction matches the simulation exactly.
// - Kinematic bodies are moved only by SetBodyPose and are never pushed.
// - Contacts() after Step() lists each touching pair once, HandleIndex(a) < HandleIndex(b), with
//   the earliest time it was seen to touch in the step: pairs that overlapped when the step began,
//   and pairs that a dynamic body's collider swept through during the step even if it left again (a
//   fast ball through a thin trigger). Pairs of two solid colliders without a dynamic body, pairs
//   without any body, and pairs within one body are never listed.
// - Raycast ignores a collider that contains the ray's origin; SphereCast ignores a collider that
//   the sphere already touches where it starts.
class Backend {
public:
    virtual ~Backend() = default;

    virtual void SetGravity(Vec3 gravity) = 0;

    virtual BodyHandle CreateBody(const BodyDesc& desc) = 0;
    // The body's colliders must have been destroyed first.
    virtual void DestroyBody(BodyHandle body) = 0;
    virtual void SetBodyMass(BodyHandle body, float mass) = 0;
    // Switching either way leaves the body at rest.
    virtual void SetBodyKinematic(BodyHandle body, bool kinematic) = 0;
    virtual void SetBodyUseGravity(BodyHandle body, bool useGravity) = 0;
    // A dynamic body jumps there; a kinematic one moves there during the next step.
    virtual void SetBodyPose(BodyHandle body, const Pose& pose) = 0;
    virtual void SetBodyVelocity(BodyHandle body, Vec3 velocity, Vec3 angularVelocity) = 0;
    virtual BodyState GetBody(BodyHandle body) const = 0;

    virtual ColliderHandle CreateCollider(const ColliderDesc& desc) = 0;
    virtual void DestroyCollider(ColliderHandle collider) = 0;
    // World pose for a static collider, pose relative to its body otherwise.
    virtual void SetColliderPose(ColliderHandle collider, const Pose& pose) = 0;

    virtual void Step(float dt) = 0;
    virtual const std::vector<Contact>& Contacts() const = 0;

    // `direction` is a unit vector and `maxDistance` positive; the caller checks both.
    virtual std::optional<RayHit> Raycast(Vec3 origin, Vec3 direction, float maxDistance,
                                          bool hitTriggers) const = 0;
    // The first collider that a sphere of `radius` meets when its centre moves from `origin`
    // along `direction` (a unit vector) for up to `maxDistance`: `distance` is how far the centre
    // has gone, `point` where the sphere touches the collider. The same exact test as the contacts
    // of a swept ball, so a cast along a ball's steps finds what the ball will touch.
    virtual std::optional<RayHit> SphereCast(Vec3 origin, float radius, Vec3 direction,
                                             float maxDistance, bool hitTriggers) const = 0;

    // Rays and sphere casts whose whole path lies within the box from `low` to `high` may take
    // their candidates from one query over the box until EndQueryRegion: the segments of a
    // predicted arc. The answers are the same as without it.
    virtual void BeginQueryRegion(Vec3 low, Vec3 high) = 0;
    virtual void EndQueryRegion() = 0;
};

}  // namespace engine::physics
