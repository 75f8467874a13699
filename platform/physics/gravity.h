// The game world's gravity until something sets another: stronger than Earth's, for snappier arcs.
// Every backend starts with it, and the flight predictions that must match the simulation use it.
#pragma once

#include "platform/core/math.h"

namespace engine::physics {

// Along y, in units per second squared.
inline constexpr float kDefaultGravityY = -11.8f;

inline Vec3 DefaultGravity() {
    return {0.0f, kDefaultGravityY, 0.0f};
}

}  // namespace engine::physics
