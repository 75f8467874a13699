#pragma once

namespace Corvane {

class MathUtils {
public:
    // An angle brought into [0, 360] by whole turns; 0 and 360 are kept as they are.
    // An infinite or NaN angle is on no turn and gives NaN.
    static float Clamp360(float angle);
};

}  // namespace Corvane
