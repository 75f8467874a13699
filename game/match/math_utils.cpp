#include "game/match/math_utils.h"

namespace Corvane {

float MathUtils::Clamp360(float angle) {
    while (angle < 0.0f) {
        angle += 360.0f;
    }
    while (angle > 360.0f) {
        angle -= 360.0f;
    }
    return angle;
}

}  // namespace Corvane
