#include "platform/render/mesh_data.h"

#include <cmath>
#include <fstream>
#include <sstream>

#include "platform/core/json/json_document.h"

namespace engine {

namespace {

// A mesh file bigger than this is not one of ours; refusing it keeps a stray file from eating
// the memory.
constexpr std::uintmax_t kMaxMeshFileBytes = 16u << 20;
constexpr std::uint32_t kMaxVertices = 1u << 20;

using detail::json::Value;

bool ReadFloats(const Value& root, const char* key, std::vector<float>& out, std::string& error) {
    const Value list = root.Find(key);
    if (!list) {
        error = std::string("no \"") + key + "\" list";
        return false;
    }
    if (!list.isArray()) {
        error = std::string("\"") + key + "\" is not a list";
        return false;
    }
    out.clear();
    out.reserve(list.size());
    std::uint32_t i = 0;
    for (Value v = list.First(); v; v = v.Next(), ++i) {
        if (!v.isNumber() || !std::isfinite(v.asDouble())) {
            error = std::string("\"") + key + "\" item " + std::to_string(i) +
                    " is not a finite number";
            return false;
        }
        out.push_back(float(v.asDouble()));
    }
    return true;
}

}  // namespace

std::optional<MeshData> ParseMeshData(std::string_view text, std::string& error) {
    detail::json::Document document;
    if (const Result<> parsed = document.Parse(text); !parsed) {
        error = "not JSON (" + parsed.error() + ")";
        return std::nullopt;
    }
    const Value root = document.root();
    if (!root.isObject()) {
        error = "not a JSON object";
        return std::nullopt;
    }
    std::vector<float> positions, normals, colors, indices;
    if (!ReadFloats(root, "positions", positions, error) ||
        !ReadFloats(root, "normals", normals, error) ||
        !ReadFloats(root, "indices", indices, error)) {
        return std::nullopt;
    }
    const bool coloured = bool(root.Find("colors"));
    if (coloured && !ReadFloats(root, "colors", colors, error)) {
        return std::nullopt;
    }
    if (positions.empty() || positions.size() % 3 != 0) {
        error = "\"positions\" must hold x, y, z for one vertex or more";
        return std::nullopt;
    }
    const std::size_t count = positions.size() / 3;
    if (count > kMaxVertices) {
        error = "more than " + std::to_string(kMaxVertices) + " vertices";
        return std::nullopt;
    }
    if (normals.size() != positions.size()) {
        error = "\"normals\" must hold one x, y, z per vertex (" + std::to_string(count) + ")";
        return std::nullopt;
    }
    if (coloured && colors.size() != positions.size()) {
        error = "\"colors\" must hold one r, g, b per vertex (" + std::to_string(count) + ")";
        return std::nullopt;
    }
    if (indices.empty() || indices.size() % 3 != 0) {
        error = "\"indices\" must hold whole triangles";
        return std::nullopt;
    }
    MeshData mesh;
    mesh.positions.reserve(count);
    mesh.normals.reserve(count);
    mesh.colors.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        mesh.positions.emplace_back(positions[3 * i], positions[3 * i + 1], positions[3 * i + 2]);
        const Vec3 n(normals[3 * i], normals[3 * i + 1], normals[3 * i + 2]);
        const float length = glm::length(n);
        mesh.normals.push_back(length > 1e-6f ? n / length : Vec3(0, 1, 0));
        mesh.colors.push_back(coloured ? Color(Clamp01(colors[3 * i]), Clamp01(colors[3 * i + 1]),
                                               Clamp01(colors[3 * i + 2]))
                                       : Color(1, 1, 1));
    }
    mesh.indices.reserve(indices.size());
    for (std::size_t i = 0; i < indices.size(); ++i) {
        const float index = indices[i];
        if (index < 0 || index >= float(count) || index != std::floor(index)) {
            error = "\"indices\" item " + std::to_string(i) + " is not a vertex (0 to " +
                    std::to_string(count - 1) + ")";
            return std::nullopt;
        }
        mesh.indices.push_back(std::uint32_t(index));
    }
    return mesh;
}

std::optional<MeshData> ReadMeshFile(const std::string& path, std::string& error) {
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) {
        error = path + ": cannot be read";
        return std::nullopt;
    }
    const std::streamoff size = in.tellg();
    if (size < 0 || std::uintmax_t(size) > kMaxMeshFileBytes) {
        error = path + ": larger than " + std::to_string(kMaxMeshFileBytes >> 20) + " MB";
        return std::nullopt;
    }
    in.seekg(0);
    std::string text(std::size_t(size), '\0');
    if (!in.read(text.data(), size)) {
        error = path + ": cannot be read";
        return std::nullopt;
    }
    std::optional<MeshData> mesh = ParseMeshData(text, error);
    if (!mesh) {
        error = path + ": " + error;
    }
    return mesh;
}

bool IsSafeResourceName(std::string_view name) {
    if (name.empty() || name.front() == '/' || name.find('\\') != std::string_view::npos ||
        name.find('\0') != std::string_view::npos) {
        return false;
    }
    std::size_t start = 0;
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
