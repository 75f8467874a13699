// A physics backend without collision detection: bodies fly, fall and follow their transforms
// exactly as on Bullet, but nothing touches and rays hit nothing. For runs and tests that need
// motion only.
#pragma once

#include <memory>

#include "platform/physics/backend.h"

namespace engine::physics {

std::unique_ptr<Backend> MakeNullBackend();

}  // namespace engine::physics
