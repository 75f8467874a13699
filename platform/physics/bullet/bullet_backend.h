// The physics backend on the Bullet library, the one the game runs on.
#pragma once

#include <memory>

#include "platform/physics/backend.h"

namespace engine::physics {

std::unique_ptr<Backend> MakeBulletBackend();

}  // namespace engine::physics
