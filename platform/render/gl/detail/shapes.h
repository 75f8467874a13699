#pragma once

#include <cstdint>
#include <vector>

#include "platform/core/math.h"
#include "platform/render/shape.h"

namespace engine::gl {

struct ShapeVertex {
    Vec3 position;
    Vec3 normal;
    Vec4 color{1.0f};
};

// Triangles of a shape in its unit size (see shape.h), outward normals, counter-clockwise seen from
// outside in a right-handed frame.
struct ShapeGeometry {
    std::vector<ShapeVertex> vertices;
    std::vector<std::uint32_t> indices;
};

ShapeGeometry BuildShape(Shape shape);

}  // namespace engine::gl
