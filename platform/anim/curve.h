// A curve of one number over time: keys of (time, value), linearly interpolated between them and
// held before the first and after the last. Editor data of game components (a random pick along a
// curve, a fade shape).
#pragma once

#include <vector>

namespace engine {

struct CurveKey {
    float time = 0.0f;
    float value = 0.0f;
};

struct Curve {
    // Ascending times.
    std::vector<CurveKey> keys;

    // 0 for a curve without keys.
    float Evaluate(float time) const {
        if (keys.empty())
            return 0.0f;
        if (time <= keys.front().time)
            return keys.front().value;
        for (std::size_t i = 1; i < keys.size(); ++i) {
            const CurveKey& a = keys[i - 1];
            const CurveKey& b = keys[i];
            if (time <= b.time) {
                const float span = b.time - a.time;
                return span > 0.0f ? a.value + (b.value - a.value) * (time - a.time) / span
                                   : b.value;
            }
        }
        return keys.back().value;
    }
};

}  // namespace engine
