#pragma once

#include "platform/core/component.h"
#include "platform/core/math.h"

namespace engine {

// The scene's one directional light, shining along its object's forward axis (+z): tilt the
// object to aim it. When several are enabled the first to have become so lights the scene; with
// none the frame keeps its default light from the upper left behind the viewer.
class Light : public Behaviour {
public:
    Color color{1, 1, 1, 1};
    // How much light reaches the faces turned away from it, 0 to 1.
    float ambient = 0.45f;

    void OnEnable() override;
    void OnDisable() override;
};

// A soft dark disc on the ground (y = groundHeight) under its object: the shadow of something that
// stands on the ground or flies over it, without the cost of casting real shadows. The disc
// shrinks a little and fades as the object rises, and is gone `fadeHeight` above the ground.
class BlobShadow : public Behaviour {
public:
    float radius = 0.4f;
    float opacity = 0.45f;
    float groundHeight = 0.0f;
    float fadeHeight = 4.0f;

    void OnEnable() override;
    void OnDisable() override;
};

}  // namespace engine
