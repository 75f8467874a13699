// The marker on the root of every level template: what the gameplay scene looks for when it builds
// a level.
#pragma once

#include "platform/core/component.h"

namespace Corvane {

class Level : public engine::Component {};

}  // namespace Corvane
