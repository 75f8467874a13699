/*
 * Generates vertices and triangle indices for the built-in shapes around the origin. BuildShape
 * picks a generator, which adds vertices through Add and passes their indices to Triangle,
 * directly or through Quad. Triangle reads the stored positions and normals to settle the winding,
 * so vertices must be added before the triangles that use them, with normals that point outwards.
 */
#include "platform/render/gl/detail/shapes.h"

#include <cmath>
#include <numbers>

namespace engine::gl {

namespace {
constexpr int kSlices = 24;
constexpr int kStacks = 16;

std::uint32_t Add(ShapeGeometry& g, Vec3 position, Vec3 normal) {
    g.vertices.push_back({position, normal, Vec4(1.0f)});
    return std::uint32_t(g.vertices.size() - 1);
}

// Adds a triangle wound so that its face points along its vertices' normals: generating each
// shape's winding by hand is where culled-away faces come from, so it is settled here once.
void Triangle(ShapeGeometry& g, std::uint32_t a, std::uint32_t b, std::uint32_t c) {
    const Vec3& pa = g.vertices[a].position;
    const Vec3& pb = g.vertices[b].position;
    const Vec3& pc = g.vertices[c].position;
    const Vec3 face = glm::cross(pb - pa, pc - pa);
    if (glm::dot(face, face) == 0.0f) {
        return;  // degenerate (at a pole): nothing to draw
    }
    // The sum serves only for the sign of the dot product, so it needs no normalizing.
    const Vec3 normal = g.vertices[a].normal + g.vertices[b].normal + g.vertices[c].normal;
    if (glm::dot(face, normal) < 0) {
        std::swap(b, c);
    }
    g.indices.insert(g.indices.end(), {a, b, c});
}

// Splits along the a-c diagonal, so the corners must follow each other around the rim; either
// direction will do, as Triangle settles the facing.
void Quad(ShapeGeometry& g, std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d) {
    Triangle(g, a, b, c);
    Triangle(g, a, c, d);
}

// Each face has four vertices of its own, 24 in total, because a shared corner would need three
// different normals. u and v do not flip with sign: on the -x face u x v points to +x, against n,
// and Triangle swaps the winding.
void Box(ShapeGeometry& g) {
    const Vec3 axes[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    for (int axis = 0; axis < 3; ++axis) {
        for (float sign : {1.0f, -1.0f}) {
            const Vec3 n = axes[axis] * sign;
            const Vec3 u = axes[(axis + 1) % 3];
            const Vec3 v = axes[(axis + 2) % 3];
            const Vec3 centre = n * 0.5f;
            const std::uint32_t a = Add(g, centre - u * 0.5f - v * 0.5f, n);
            const std::uint32_t b = Add(g, centre + u * 0.5f - v * 0.5f, n);
            const std::uint32_t c = Add(g, centre + u * 0.5f + v * 0.5f, n);
            const std::uint32_t d = Add(g, centre - u * 0.5f + v * 0.5f, n);
            Quad(g, a, b, c, d);
        }
    }
}

// A latitude-longitude sphere of radius 0.5; the upper half is raised and the lower half lowered
// by halfGap, which turns the sphere into a capsule with a straight middle of 2 * halfGap.
void RoundBody(ShapeGeometry& g, float halfGap) {
    const float pi = std::numbers::pi_v<float>;
    std::vector<std::vector<std::uint32_t>> rings;
    for (int stack = 0; stack <= kStacks; ++stack) {
        // Runs from pi/2 at the top to -pi/2 at the bottom; stack 8 of 16 is the equator.
        const float latitude = pi / 2 - pi * float(stack) / kStacks;
        // The equator is stitched twice, once for each half, when the halves are apart.
        const int copies = (halfGap > 0 && stack == kStacks / 2) ? 2 : 1;
        for (int copy = 0; copy < copies; ++copy) {
            // Copy 0 of the equator is raised and copy 1 lowered, so the band stitched between
            // them is the straight wall. With halfGap 0.5 the wall spans y from -0.5 to 0.5 and
            // the whole body from -1 to 1.
            const bool upper = copies == 2 ? copy == 0 : latitude >= 0;
            const float lift = upper ? halfGap : -halfGap;
            std::vector<std::uint32_t>& ring = rings.emplace_back();
            // The last slice repeats the first position, giving 25 vertices to a ring, so that the
            // stitching can use s + 1 without wrapping round.
            for (int slice = 0; slice <= kSlices; ++slice) {
                const float longitude = 2 * pi * float(slice) / kSlices;
                const Vec3 n{std::cos(latitude) * std::cos(longitude), std::sin(latitude),
                             std::cos(latitude) * std::sin(longitude)};
                ring.push_back(Add(g, n * 0.5f + Vec3(0, lift, 0), n));
            }
        }
    }
    for (std::size_t r = 0; r + 1 < rings.size(); ++r) {
        for (int s = 0; s < kSlices; ++s) {
            Quad(g, rings[r][s], rings[r][s + 1], rings[r + 1][s + 1], rings[r + 1][s]);
        }
    }
}

// Radius 0.5, with y from -1 to 1. The wall and the caps share no vertices, since the rim needs a
// sideways normal for one and a vertical normal for the other.
void Cylinder(ShapeGeometry& g) {
    const float pi = std::numbers::pi_v<float>;
    for (int s = 0; s < kSlices; ++s) {
        const float a0 = 2 * pi * float(s) / kSlices;
        const float a1 = 2 * pi * float(s + 1) / kSlices;
        const Vec3 n0{std::cos(a0), 0, std::sin(a0)};
        const Vec3 n1{std::cos(a1), 0, std::sin(a1)};
        Quad(g, Add(g, n0 * 0.5f + Vec3(0, -1, 0), n0), Add(g, n1 * 0.5f + Vec3(0, -1, 0), n1),
             Add(g, n1 * 0.5f + Vec3(0, 1, 0), n1), Add(g, n0 * 0.5f + Vec3(0, 1, 0), n0));
    }
    for (float y : {1.0f, -1.0f}) {
        const Vec3 n{0, y, 0};
        const std::uint32_t centre = Add(g, {0, y, 0}, n);
        for (int s = 0; s < kSlices; ++s) {
            const float a0 = 2 * pi * float(s) / kSlices;
            const float a1 = 2 * pi * float(s + 1) / kSlices;
            Triangle(g, centre, Add(g, {0.5f * std::cos(a0), y, 0.5f * std::sin(a0)}, n),
                     Add(g, {0.5f * std::cos(a1), y, 0.5f * std::sin(a1)}, n));
        }
    }
}

// u and v are half extents: {5, 0, 0} and {0, 0, 5} give a square of 10 by 10. It has a single
// face, on the side that normal points to.
void Flat(ShapeGeometry& g, Vec3 u, Vec3 v, Vec3 normal) {
    Quad(g, Add(g, -u - v, normal), Add(g, u - v, normal), Add(g, u + v, normal),
         Add(g, -u + v, normal));
}
}  // namespace

ShapeGeometry BuildShape(Shape shape) {
    ShapeGeometry g;
    switch (shape) {
        case Shape::Box:
            Box(g);
            break;
        case Shape::Sphere:
            RoundBody(g, 0);
            break;
        case Shape::Capsule:
            RoundBody(g, 0.5f);
            break;
        case Shape::Cylinder:
            Cylinder(g);
            break;
        case Shape::Plane:
            Flat(g, {5, 0, 0}, {0, 0, 5}, {0, 1, 0});
            break;
        case Shape::Quad:
            Flat(g, {0.5f, 0, 0}, {0, 0.5f, 0}, {0, 0, -1});
            break;
    }
    return g;
}

}  // namespace engine::gl
