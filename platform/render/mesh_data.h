#pragma once

// Meshes from data: triangles with a normal and a colour per vertex, read from the game's mesh
// files (resources/meshes/<name>.json), so that shapes richer than the built-in ones are data
// that a tool writes rather than code.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/error.h"
#include "platform/core/math.h"

namespace engine {

struct MeshData {
    std::vector<Vec3> positions;
    std::vector<Vec3> normals;  // unit length, one per position
    std::vector<Color> colors;  // one per position; multiplied by the renderer's colour
    // Triangles, counter-clockwise seen from the side their normals face, in a right-handed frame
    // (as cross products turn), which is how the built-in shapes are wound.
    std::vector<std::uint32_t> indices;
};

// The file format, one JSON object:
//   {"positions": [x, y, z, ...], "normals": [x, y, z, ...], "colors": [r, g, b, ...],
//    "indices": [a, b, c, ...]}
// "colors" may be left out (all white). Every list is flat; positions, normals and colours hold
// the same number of vertices; indices come in threes and name existing vertices.
// The failure says what is wrong with the text.
Result<MeshData> ParseMeshData(std::string_view text);

// Reads and parses a mesh file; the failure names the file.
Result<MeshData> ReadMeshFile(const std::string& path);

// Mesh names come from data files: a name is a file inside the mesh folder and nothing else (no
// empty part, ".", "..", backslash or leading '/').
bool IsSafeResourceName(std::string_view name);

}  // namespace engine
