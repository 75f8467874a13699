/*
 * Uploads shape and mesh-file geometry to GL and hands out the GPU copy for a mesh item. The
 * constructor uploads the built-in shapes at once, so a fallback is ready before a file is asked
 * for; a file is read on the first Get that names it. Both go through Upload, with FromData first
 * bringing file data into the shapes' vertex layout. The cache owns the GL objects and deletes
 * them in its destructor.
 */
#include "platform/render/gl/detail/meshes.h"

#include <algorithm>
#include <cstddef>
#include <utility>

#include <epoxy/gl.h>

#include "platform/core/log.h"
#include "platform/render/mesh_data.h"

namespace engine::gl {

namespace {

const char* ShapeName(Shape shape) {
    switch (shape) {
        case Shape::Box:
            return "box";
        case Shape::Sphere:
            return "sphere";
        case Shape::Capsule:
            return "capsule";
        case Shape::Cylinder:
            return "cylinder";
        case Shape::Plane:
            return "plane";
        case Shape::Quad:
            return "quad";
    }
    return "box";
}

GpuMesh Upload(const ShapeGeometry& geometry) {
    GpuMesh mesh;
    glGenVertexArrays(1, &mesh.vao);
    glBindVertexArray(mesh.vao);
    glGenBuffers(1, &mesh.vbo);
    glBindBuffer(GL_ARRAY_BUFFER, mesh.vbo);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(geometry.vertices.size() * sizeof(ShapeVertex)),
                 geometry.vertices.data(), GL_STATIC_DRAW);
    glGenBuffers(1, &mesh.ebo);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, mesh.ebo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                 GLsizeiptr(geometry.indices.size() * sizeof(std::uint32_t)),
                 geometry.indices.data(), GL_STATIC_DRAW);
    // Locations 0, 1 and 2 carry position, normal and colour, and the vertex shader's inputs must
    // match. Each pointer call records the buffer bound to GL_ARRAY_BUFFER at that moment, so vbo
    // has to be bound first.
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(ShapeVertex),
                          reinterpret_cast<const void*>(offsetof(ShapeVertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(ShapeVertex),
                          reinterpret_cast<const void*>(offsetof(ShapeVertex, normal)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(ShapeVertex),
                          reinterpret_cast<const void*>(offsetof(ShapeVertex, color)));
    // The vertex array remembers its element buffer; unbinding it keeps later element buffer
    // bindings from changing this mesh.
    glBindVertexArray(0);
    mesh.indexCount = GLsizei(geometry.indices.size());
    return mesh;
}

void Release(GpuMesh& mesh) {
    glDeleteVertexArrays(1, &mesh.vao);
    glDeleteBuffers(1, &mesh.vbo);
    glDeleteBuffers(1, &mesh.ebo);
    mesh = {};
}

ShapeGeometry FromData(const MeshData& data) {
    ShapeGeometry geometry;
    geometry.vertices.reserve(data.positions.size());
    // Normals and colours are read at each position's index, so both need at least as many entries
    // as positions. Alpha becomes 1 whatever the file's colour holds.
    for (std::size_t i = 0; i < data.positions.size(); ++i) {
        const Color& c = data.colors[i];
        geometry.vertices.push_back({data.positions[i], data.normals[i], Vec4(c.r, c.g, c.b, 1)});
    }
    geometry.indices = data.indices;
    return geometry;
}

}  // namespace

MeshCache::MeshCache(std::string folder) : folder_(std::move(folder)) {
    for (std::size_t i = 0; i < kShapes.size(); ++i) {
        shapes_[i] = Upload(BuildShape(kShapes[i]));
    }
}

MeshCache::~MeshCache() {
    for (GpuMesh& mesh : shapes_) {
        Release(mesh);
    }
    for (auto& [name, mesh] : files_) {
        if (mesh.vao != 0) {
            Release(mesh);
        }
    }
}

const GpuMesh& MeshCache::ShapeMesh(Shape shape) const {
    // For a shape outside kShapes the search ends at index 6; the clamp then picks the last entry,
    // index 5.
    const std::size_t index =
        std::size_t(std::find(kShapes.begin(), kShapes.end(), shape) - kShapes.begin());
    return shapes_[std::min(index, kShapes.size() - 1)];
}

const GpuMesh& MeshCache::Get(const MeshItem& item) {
    if (item.mesh.empty()) {
        return ShapeMesh(item.shape);
    }
    auto found = files_.find(item.mesh);
    if (found == files_.end()) {
        GpuMesh mesh;
        // The name is checked before it becomes part of a path, so a rejected one is never looked
        // up on disk.
        const Result<MeshData> data = IsSafeResourceName(item.mesh)
                                          ? ReadMeshFile(folder_ + "/" + item.mesh + ".json")
                                          : Failure{"not a valid mesh name"};
        if (data) {
            mesh = Upload(FromData(*data));
        }
        if (mesh.vao == 0) {
            Log::Warning("mesh '" + item.mesh + "' cannot be loaded (" + data.error() +
                         "); drawing the placeholder " + ShapeName(item.shape));
        }
        // Stored even when loading failed, so later calls find the empty entry and go straight to
        // the shape without another read or warning.
        found = files_.emplace(item.mesh, mesh).first;
    }
    return found->second.vao != 0 ? found->second : ShapeMesh(item.shape);
}

}  // namespace engine::gl
