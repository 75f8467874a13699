/*
 * Turns mesh JSON into MeshData or a message saying what is wrong. ReadMeshFile loads the text and
 * hands it to ParseMeshData, which reads each list as flat floats through ReadFloats, checks the
 * list sizes against each other and only then builds the vertices, so that loop can index the
 * lists without further tests. ReadMeshFile does not call IsSafeResourceName, so a name has to be
 * tested before a path is made from it.
 */
#include "platform/render/mesh_data.h"

#include <cmath>
#include <utility>

#include "platform/core/file_read.h"
#include "platform/core/json/json_document.h"

namespace engine {

namespace {

// This is 1048576. A float holds every whole number up to 2^24 exactly, so vertex indices below
// this limit survive being read as floats.
constexpr std::uint32_t kMaxVertices = 1u << 20;

using detail::json::Value;

// Stops at the first bad item, whose number in the message counts from 0. An empty list passes
// here; the caller decides whether that is allowed.
Result<std::vector<float>> ReadFloats(const Value& root, const char* key) {
    const Value list = root.Find(key);
    if (!list) {
        return Failure{std::string("no \"") + key + "\" list"};
    }
    if (!list.isArray()) {
        return Failure{std::string("\"") + key + "\" is not a list"};
    }
    std::vector<float> out;
    out.reserve(list.size());
    std::uint32_t i = 0;
    for (Value v = list.First(); v; v = v.Next(), ++i) {
        if (!v.isNumber() || !std::isfinite(v.asDouble())) {
            return Failure{std::string("\"") + key + "\" item " + std::to_string(i) +
                           " is not a finite number"};
        }
        out.push_back(float(v.asDouble()));
    }
    return out;
}

}  // namespace

Result<MeshData> ParseMeshData(std::string_view text) {
    detail::json::Document document;
    if (const Result<> parsed = document.Parse(text); !parsed) {
        return Failure{"not JSON (" + parsed.error() + ")"};
    }
    const Value root = document.root();
    if (!root.isObject()) {
        return Failure{"not a JSON object"};
    }
    const bool coloured = bool(root.Find("colors"));
    std::vector<float> positions, normals, indices, colors;
    const std::pair<const char*, std::vector<float>*> lists[] = {{"positions", &positions},
                                                                 {"normals", &normals},
                                                                 {"indices", &indices},
                                                                 {"colors", &colors}};
    // The colours stand last in the table, so leaving the loop early skips no other list.
    for (const auto& [key, list] : lists) {
        if (list == &colors && !coloured) {
            break;
        }
        Result<std::vector<float>> read = ReadFloats(root, key);
        if (!read) {
            return Failure{read.error()};
        }
        *list = *std::move(read);
    }
    if (positions.empty() || positions.size() % 3 != 0) {
        return Failure{"\"positions\" must hold x, y, z for one vertex or more"};
    }
    const std::size_t count = positions.size() / 3;
    if (count > kMaxVertices) {
        return Failure{"more than " + std::to_string(kMaxVertices) + " vertices"};
    }
    if (normals.size() != positions.size()) {
        return Failure{"\"normals\" must hold one x, y, z per vertex (" + std::to_string(count) +
                       ")"};
    }
    if (coloured && colors.size() != positions.size()) {
        return Failure{"\"colors\" must hold one r, g, b per vertex (" + std::to_string(count) +
                       ")"};
    }
    if (indices.empty() || indices.size() % 3 != 0) {
        return Failure{"\"indices\" must hold whole triangles"};
    }
    MeshData mesh;
    mesh.positions.reserve(count);
    mesh.normals.reserve(count);
    mesh.colors.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        mesh.positions.emplace_back(positions[3 * i], positions[3 * i + 1], positions[3 * i + 2]);
        const Vec3 n(normals[3 * i], normals[3 * i + 1], normals[3 * i + 2]);
        const float length = glm::length(n);
        // A normal of (0, 0, 2) becomes (0, 0, 1). One of almost no length has no direction worth
        // keeping, and dividing by zero would give NaN, so it points up instead.
        mesh.normals.push_back(length > 1e-6f ? n / length : Vec3(0, 1, 0));
        mesh.colors.push_back(coloured ? Color(Clamp01(colors[3 * i]), Clamp01(colors[3 * i + 1]),
                                               Clamp01(colors[3 * i + 2]))
                                       : Color(1, 1, 1));
    }
    mesh.indices.reserve(indices.size());
    for (std::size_t i = 0; i < indices.size(); ++i) {
        const float index = indices[i];
        // With 4 vertices, 0 to 3 pass, while -1, 4 and 1.5 are refused. This has to come before
        // the cast, which would drop the fraction.
        if (index < 0 || index >= float(count) || index != std::floor(index)) {
            return Failure{"\"indices\" item " + std::to_string(i) + " is not a vertex (0 to " +
                           std::to_string(count - 1) + ")"};
        }
        mesh.indices.push_back(std::uint32_t(index));
    }
    return mesh;
}

Result<MeshData> ReadMeshFile(const std::string& path) {
    FileRead read = ReadWholeFile(path, kMeshLimit);
    if (!read.ok()) {
        return Failure{read.problem};
    }
    Result<MeshData> mesh = ParseMeshData(read.text);
    // ParseMeshData sees only the text, so the path is put in front here.
    if (!mesh) {
        return Failure{path + ": " + mesh.error()};
    }
    return mesh;
}

// Judges the text alone and never looks at the disk, so an accepted name may still have no file.
bool IsSafeResourceName(std::string_view name) {
    if (name.empty() || name.front() == '/' || name.find('\\') != std::string_view::npos ||
        name.find('\0') != std::string_view::npos) {
        return false;
    }
    std::size_t start = 0;
    // The loop also runs when start equals the size: for "a/" start goes from 0 to 2, where the
    // empty last part is found and refused. With < a trailing slash would pass.
    while (start <= name.size()) {
        std::size_t end = name.find('/', start);
        if (end == std::string_view::npos) {
            end = name.size();
        }
        const std::string_view part = name.substr(start, end - start);
        if (part.empty() || part == "." || part == "..") {
            return false;
        }
        start = end + 1;
    }
    return true;
}

}  // namespace engine
