/*
 * Finds where a moving sphere or a ray first meets one box, sphere or capsule, in closed form and
 * without calling Bullet. Both entry points carry the query into the shape's local frame, express
 * the motion as p + t·d with t from 0 to 1, let the helpers solve for the earliest t, and rotate
 * the result back to world space. They differ at the start: a sweep that begins in contact reports
 * a touch at time 0, while a ray that begins inside reports nothing.
 */
#include "platform/physics/bullet/queries.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/quaternion.hpp>

namespace engine::physics::bullet {
namespace {

// Compared with squared lengths, so it stands for a length of about 1e-6.
constexpr float kEpsilon = 1e-12f;

// An empty value means no hit, so it must lose to any time rather than take part in the minimum.
std::optional<float> Earliest(std::optional<float> a, std::optional<float> b) {
    if (!a) {
        return b;
    }
    if (!b) {
        return a;
    }
    return std::min(*a, *b);
}

Vec3 ClosestOnSegment(Vec3 a, Vec3 b, Vec3 p) {
    const Vec3 ab = b - a;
    const float length2 = glm::dot(ab, ab);
    // Both ends coincide for a capsule no taller than its two caps; the division below would then
    // be by zero.
    if (length2 < kEpsilon) {
        return a;
    }
    return a + ab * std::clamp(glm::dot(p - a, ab) / length2, 0.0f, 1.0f);
}

// Time in [0, 1] at which p + t·d first comes within `r` of the point c.
std::optional<float> RaySphere(Vec3 p, Vec3 d, Vec3 c, float r) {
    const Vec3 m = p - c;
    const float c2 = glm::dot(m, m) - r * r;
    if (c2 <= 0.0f) {
        return 0.0f;
    }
    const float b = glm::dot(m, d);
    const float a = glm::dot(d, d);
    // The start is outside here, so a point that moves away or sideways can't come any nearer, and
    // one that stands still never arrives.
    if (b >= 0.0f || a < kEpsilon) {
        return std::nullopt;
    }
    // Quadratic with the halved middle term; the smaller root is the entry. With p = (-3,0,0), d =
    // (4,0,0), c at the origin and r = 1: c2 = 8, b = -12, a = 16, disc = 16, t = (12 - 4) / 16 =
    // 0.5, which puts the point at x = -1.
    const float disc = b * b - a * c2;
    if (disc < 0.0f) {
        return std::nullopt;
    }
    const float t = (-b - std::sqrt(disc)) / a;
    return t <= 1.0f ? std::optional<float>(std::max(t, 0.0f)) : std::nullopt;
}

// Time at which p + t·d first comes within `r` of the segment [a, b].
std::optional<float> RayCapsule(Vec3 p, Vec3 d, Vec3 a, Vec3 b, float r) {
    const Vec3 closest = ClosestOnSegment(a, b, p);
    if (glm::dot(p - closest, p - closest) <= r * r) {
        return 0.0f;
    }
    const Vec3 axis = b - a;
    const float length2 = glm::dot(axis, axis);
    std::optional<float> best;
    if (length2 >= kEpsilon) {
        const Vec3 m = p - a;
        // Removing the part along the axis turns the endless cylinder into a circle, solved as in
        // RaySphere.
        const Vec3 dp = d - axis * (glm::dot(d, axis) / length2);
        const Vec3 mp = m - axis * (glm::dot(m, axis) / length2);
        const float qa = glm::dot(dp, dp);
        const float qb = glm::dot(mp, dp);
        const float qc = glm::dot(mp, mp) - r * r;
        // A start already within the endless cylinder but outside the capsule can only enter
        // through an end, so the spheres below handle it.
        if (qa >= kEpsilon && qc > 0.0f && qb < 0.0f) {
            const float disc = qb * qb - qa * qc;
            if (disc >= 0.0f) {
                const float t = (-qb - std::sqrt(disc)) / qa;
                // Position along the segment at the hit; outside [0, 1] the cylinder wall doesn't
                // exist there and only the end spheres count.
                const float s = glm::dot(m + d * t, axis) / length2;
                if (t >= 0.0f && t <= 1.0f && s >= 0.0f && s <= 1.0f) {
                    best = t;
                }
            }
        }
    }
    best = Earliest(best, RaySphere(p, d, a, r));
    return Earliest(best, RaySphere(p, d, b, r));
}

// Time at which p + t·d first comes within `r` of the box [-e, e]: the box grown by r is hit first,
// and where that hit lies beyond an edge or a corner of the box, the rounded edges decide.
std::optional<float> RayRoundedBox(Vec3 p, Vec3 d, Vec3 e, float r) {
    const Vec3 inside = glm::clamp(p, -e, e);
    if (glm::dot(p - inside, p - inside) <= r * r) {
        return 0.0f;
    }
    float enter = 0.0f;
    float leave = 1.0f;
    for (int i = 0; i < 3; ++i) {
        const float slab = e[i] + r;
        // Motion parallel to this pair of faces never crosses them, so the start alone decides,
        // and dividing by d[i] is avoided.
        if (std::abs(d[i]) < 1e-9f) {
            if (std::abs(p[i]) > slab) {
                return std::nullopt;
            }
            continue;
        }
        float t1 = (-slab - p[i]) / d[i];
        float t2 = (slab - p[i]) / d[i];
        if (t1 > t2) {
            std::swap(t1, t2);
        }
        enter = std::max(enter, t1);
        leave = std::min(leave, t2);
        if (enter > leave) {
            return std::nullopt;
        }
    }
    const Vec3 hit = p + d * enter;
    int outside[3];
    int count = 0;
    for (int i = 0; i < 3; ++i) {
        if (std::abs(hit[i]) > e[i]) {
            outside[count++] = i;
        }
    }
    // With at most one axis beyond the box, the hit is on a flat face, where the grown box and the
    // rounded one agree.
    if (count <= 1) {
        return enter;
    }
    const Vec3 corner(std::copysign(e.x, hit.x), std::copysign(e.y, hit.y),
                      std::copysign(e.z, hit.z));
    // Edge of the box that passes through the chosen corner and runs along the given axis.
    auto edge = [&](int along) {
        Vec3 a = corner;
        Vec3 b = corner;
        a[along] = -e[along];
        b[along] = e[along];
        return RayCapsule(p, d, a, b, r);
    };
    if (count == 2) {
        // The axis indices add up to 3, so this is the remaining one: outside on 0 and 2 gives 1,
        // the edge along y.
        return edge(3 - outside[0] - outside[1]);
    }
    return Earliest(Earliest(edge(0), edge(1)), edge(2));
}

}  // namespace

std::optional<SweepTouch> SweepSphere(Vec3 from, Vec3 to, float radius, const ShapeDesc& shape,
                                      const Pose& pose) {
    // The conjugate equals the inverse only for a unit quaternion, so pose.rotation must be
    // normalized.
    const Quat inverse = glm::conjugate(pose.rotation);
    const Vec3 p = inverse * (from - pose.position);
    const Vec3 d = inverse * (to - from);
    // Half the length of the capsule's core segment, as height includes both caps: height 2 and
    // radius 0.5 give 0.5. A height below twice the radius collapses to a sphere.
    const float half = std::max(0.0f, 0.5f * shape.height - shape.radius);
    Vec3 axis(0.0f);
    axis[std::clamp(shape.axis, 0, 2)] = half;

    std::optional<float> time;
    switch (shape.type) {
        case ShapeType::Box:
            time = RayRoundedBox(p, d, shape.halfExtents, radius);
            break;
        case ShapeType::Sphere:
            // Growing the target by the moving sphere's radius lets the sphere be treated as a
            // point.
            time = RaySphere(p, d, Vec3(0.0f), shape.radius + radius);
            break;
        case ShapeType::Capsule:
            time = RayCapsule(p, d, -axis, axis, shape.radius + radius);
            break;
    }
    if (!time) {
        return std::nullopt;
    }
    const Vec3 centre = p + d * *time;
    Vec3 closest;
    switch (shape.type) {
        case ShapeType::Box:
            closest = glm::clamp(centre, -shape.halfExtents, shape.halfExtents);
            break;
        case ShapeType::Sphere:
        case ShapeType::Capsule: {
            const Vec3 core = shape.type == ShapeType::Sphere
                                  ? Vec3(0.0f)
                                  : ClosestOnSegment(-axis, axis, centre);
            const Vec3 out = centre - core;
            const float length = glm::length(out);
            // A centre exactly on the core has no outward direction, and scaling by the length
            // would divide by zero.
            closest = length > 0.0f ? core + out * (shape.radius / length) : core;
            break;
        }
    }
    Vec3 normal = centre - closest;
    const float length = glm::length(normal);
    // Deep inside at the start there is no surface direction; facing the motion is the best guess.
    normal = length > 1e-6f ? normal / length
                            : (glm::length(d) > 0.0f ? -glm::normalize(d) : Vec3(0.0f, 1.0f, 0.0f));
    return SweepTouch{*time, pose.rotation * closest + pose.position, pose.rotation * normal};
}

std::optional<RayTouch> RayShape(Vec3 origin, Vec3 direction, float maxDistance,
                                 const ShapeDesc& shape, const Pose& pose) {
    const Quat inverse = glm::conjugate(pose.rotation);
    const Vec3 p = inverse * (origin - pose.position);
    // Scaled so that t = 1 lies at maxDistance; the distance returned at the end is a true length
    // only if direction is a unit vector.
    const Vec3 d = inverse * (direction * maxDistance);
    std::optional<float> time;
    Vec3 normal(0.0f);
    switch (shape.type) {
        case ShapeType::Box: {
            const Vec3 e = shape.halfExtents;
            if (std::abs(p.x) <= e.x && std::abs(p.y) <= e.y && std::abs(p.z) <= e.z) {
                return std::nullopt;
            }
            float enter = 0.0f;
            float leave = 1.0f;
            int face = -1;
            for (int i = 0; i < 3; ++i) {
                if (std::abs(d[i]) < 1e-12f) {
                    if (std::abs(p[i]) > e[i]) {
                        return std::nullopt;
                    }
                    continue;
                }
                float t1 = (-e[i] - p[i]) / d[i];
                float t2 = (e[i] - p[i]) / d[i];
                if (t1 > t2) {
                    std::swap(t1, t2);
                }
                // The last slab to be entered is the face that is hit. With e.x = 1, p.x = -3 and
                // d.x = 4, t1 is 0.5 and t2 is 1, so a maxDistance of 4 gives a distance of 2.
                if (t1 > enter) {
                    enter = t1;
                    face = i;
                }
                leave = std::min(leave, t2);
                if (enter > leave) {
                    return std::nullopt;
                }
            }
            // Without an entered face there is no normal, and normal[-1] would be out of bounds.
            if (face < 0) {
                return std::nullopt;
            }
            time = enter;
            // The face that is hit looks against the motion: moving towards +x enters through the
            // -x side.
            normal[face] = d[face] > 0.0f ? -1.0f : 1.0f;
            break;
        }
        case ShapeType::Sphere:
        case ShapeType::Capsule: {
            const float half = std::max(0.0f, 0.5f * shape.height - shape.radius);
            Vec3 axis(0.0f);
            if (shape.type == ShapeType::Capsule) {
                axis[std::clamp(shape.axis, 0, 2)] = half;
            }
            // For a sphere the axis stays zero, so the segment shrinks to a point and only the end
            // spheres are solved.
            time = RayCapsule(p, d, -axis, axis, shape.radius);
            if (!time || *time <= 0.0f) {
                return std::nullopt;  // missed, or starts inside
            }
            const Vec3 hit = p + d * *time;
            normal = glm::normalize(hit - ClosestOnSegment(-axis, axis, hit));
            break;
        }
    }
    if (!time) {
        return std::nullopt;
    }
    return RayTouch{*time * maxDistance, pose.rotation * normal};
}

}  // namespace engine::physics::bullet
