#pragma once

#include <string>

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/render/shape.h"

namespace engine {

// Draws one simple shape (see shape.h), or the mesh file named by `mesh`, in one colour at its
// object's place, stretched by the object's scale. A mesh's own vertex colours are multiplied by
// `color`. A mesh that cannot be read draws `shape` instead (the backend warns once). Drawn while
// enabled on an active object: SetEnabled(false) hides it. A colour with alpha below 1 is
// see-through.
class MeshRenderer : public Behaviour {
public:
    Shape shape = Shape::Box;
    Color color{1, 1, 1, 1};
    // resources/meshes/<mesh>.json (see mesh_data.h); empty draws `shape`.
    std::string mesh;
    // Drawn in its own colours, untouched by the light (a sky, a glow).
    bool unlit = false;

    void OnEnable() override;
    void OnDisable() override;
};

}  // namespace engine
