// The rotation blend of animation sampling, shared by the playback and the controller reader
// (which works out once what a curve holds after its last key).
#pragma once

#include "platform/core/math.h"

namespace engine::detail {

// From `a` towards `b` by `weight`, the short way round.
inline Quat ShortestSlerp(const Quat& a, Quat b, float weight) {
    if (glm::dot(a, b) < 0.0f) {
        b = -b;
    }
    return glm::normalize(glm::slerp(a, b, weight));
}

}  // namespace engine::detail
