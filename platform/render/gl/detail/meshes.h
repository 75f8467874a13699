#pragma once

#include <array>
#include <string>
#include <unordered_map>

#include "platform/render/gl/detail/shapes.h"
#include "platform/render/render_frame.h"

namespace engine::gl {

struct GpuMesh {
    unsigned int vao = 0, vbo = 0, ebo = 0;
    int indexCount = 0;
};

// The GPU copies of the built-in shapes and of the mesh files named by the frames, each file read
// once from <folder>/<name>.json. A name that cannot be loaded (no such file, not a mesh, or a
// name that tries to leave the folder) draws the item's shape, after one warning that names the
// mesh, the reason and the shape. Needs a current GL context for its whole life.
class MeshCache {
public:
    explicit MeshCache(std::string folder);
    ~MeshCache();
    MeshCache(const MeshCache&) = delete;
    MeshCache& operator=(const MeshCache&) = delete;

    const GpuMesh& Get(const MeshItem& item);

private:
    static constexpr std::array kShapes{Shape::Box,      Shape::Sphere, Shape::Capsule,
                                        Shape::Cylinder, Shape::Plane,  Shape::Quad};

    const GpuMesh& ShapeMesh(Shape shape) const;

    std::string folder_;
    std::array<GpuMesh, kShapes.size()> shapes_{};
    // A file that failed holds an empty mesh (vao 0): the shape is drawn.
    std::unordered_map<std::string, GpuMesh> files_;
};

}  // namespace engine::gl
