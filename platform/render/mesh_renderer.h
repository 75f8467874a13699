#pragma once

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/render/shape.h"

namespace engine {

// Draws one simple shape (see shape.h) in one colour at its object's place, stretched by the
// object's scale. Drawn while enabled on an active object: SetEnabled(false) hides it. A colour
// with alpha below 1 is see-through.
class MeshRenderer : public Behaviour {
public:
    Shape shape = Shape::Box;
    Color color{1, 1, 1, 1};

    void OnEnable() override;
    void OnDisable() override;
};

}  // namespace engine
