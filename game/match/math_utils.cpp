#include "game/match/math_utils.h"

#include <cmath>
#include <limits>

namespace Corvane {

// The same result as adding or subtracting whole turns one at a time (360 itself stays 360, a
// positive multiple of it comes to 360, a negative one to 0), reached in one step: stepping a huge
// angle by 360 no longer changes it, and an infinite one never gets there.
float MathUtils::Clamp360(float angle) {
    if (!std::isfinite(angle)) {
        return std::numeric_limits<float>::quiet_NaN();
    }
    if (angle >= 0.0f && angle <= 360.0f) {
        return angle;
    }
    const float rest = std::fmod(angle, 360.0f);
    if (angle > 0.0f) {
        return rest == 0.0f ? 360.0f : rest;
    }
    return rest < 0.0f ? rest + 360.0f : 0.0f;
}

}  // namespace Corvane
