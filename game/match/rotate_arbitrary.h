// A constant spin, for decoration.
#pragma once

#include "platform/core/component.h"
#include "platform/core/math.h"

namespace Corvane {

class RotateArbitrary : public engine::Behaviour {
public:
    // Degrees per second about each local axis.
    engine::Vec3 speed{0.0f};

    void Update() override;
};

}  // namespace Corvane

namespace match {
void RegisterRotateArbitraryType();
}
