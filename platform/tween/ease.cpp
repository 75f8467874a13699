// The curves follow the usual closed forms (Penner's), written for t in [0, 1].
#include "platform/tween/ease.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace engine {
namespace {

constexpr float kPi = std::numbers::pi_v<float>;

// Four parabolas of equal steepness that meet at height 1, at t = 1/d, 2/d and 2.5/d. n is d
// squared (2.75 * 2.75 = 7.5625), so the first piece reaches exactly 1 at 1/d; changing one
// constant alone would break the joins.
float OutBounce(float t) {
    constexpr float n = 7.5625f;
    constexpr float d = 2.75f;
    if (t < 1.0f / d) {
        return n * t * t;
    }
    if (t < 2.0f / d) {
        // Shifts t so that this bounce is lowest at 1.5/d, about 0.545, where the result is 0.75.
        t -= 1.5f / d;
        return n * t * t + 0.75f;
    }
    if (t < 2.5f / d) {
        t -= 2.25f / d;
        return n * t * t + 0.9375f;
    }
    t -= 2.625f / d;
    return n * t * t + 0.984375f;
}

}  // namespace

float Evaluate(Ease ease, float t, float overshoot) {
    t = std::clamp(t, 0.0f, 1.0f);
    switch (ease) {
        case Ease::Linear:
            return t;
        case Ease::InQuad:
            return t * t;
        case Ease::OutQuad:
            return 1.0f - (1.0f - t) * (1.0f - t);
        case Ease::InOutQuad:
            // The second half mirrors the first: 0.25 gives 0.125, 0.75 gives 0.875, and they meet
            // at 0.5.
            return t < 0.5f ? 2.0f * t * t : 1.0f - std::pow(-2.0f * t + 2.0f, 2.0f) / 2.0f;
        case Ease::InSine:
            return 1.0f - std::cos(t * kPi / 2.0f);
        case Ease::OutSine:
            return std::sin(t * kPi / 2.0f);
        case Ease::InOutSine:
            // Half a cosine wave, from 1 down to -1, flipped and scaled to rise from 0 to 1.
            return -(std::cos(kPi * t) - 1.0f) / 2.0f;
        case Ease::InCubic:
            return t * t * t;
        case Ease::OutCubic:
            return 1.0f - std::pow(1.0f - t, 3.0f);
        case Ease::InOutCubic:
            return t < 0.5f ? 4.0f * t * t * t : 1.0f - std::pow(-2.0f * t + 2.0f, 3.0f) / 2.0f;
        case Ease::InBack: {
            const float s = overshoot;
            // Dips below 0 before rising: with the default overshoot, t = 0.5 gives about -0.088.
            // An overshoot of 0 leaves plain t cubed.
            return (s + 1.0f) * t * t * t - s * t * t;
        }
        case Ease::OutBack: {
            const float s = overshoot;
            // u runs from -1 to 0, which turns InBack around: t = 0.5 gives about 1.088.
            const float u = t - 1.0f;
            return 1.0f + (s + 1.0f) * u * u * u + s * u * u;
        }
        case Ease::InOutBack: {
            // The usual widening of the overshoot so that each half swings as far as In/OutBack.
            const float s = overshoot * 1.525f;
            if (t < 0.5f) {
                const float u = 2.0f * t;
                return u * u * ((s + 1.0f) * u - s) / 2.0f;
            }
            // Here u runs from -1 to 0; adding 2 before halving makes this half start at 0.5 and
            // end at 1.
            const float u = 2.0f * t - 2.0f;
            return (u * u * ((s + 1.0f) * u + s) + 2.0f) / 2.0f;
        }
        case Ease::InBounce:
            // OutBounce reversed in both time and value, so the small bounces come first.
            return 1.0f - OutBounce(1.0f - t);
        case Ease::OutBounce:
            return OutBounce(t);
        case Ease::InOutBounce:
            // Each half is a bounce at double speed and half height; t = 0.5 takes the second
            // branch and gives 0.5.
            return t < 0.5f ? (1.0f - OutBounce(1.0f - 2.0f * t)) / 2.0f
                            : (1.0f + OutBounce(2.0f * t - 1.0f)) / 2.0f;
        case Ease::InElastic: {
            // The ends are returned exactly, since the formula only comes close: at t = 0 it would
            // give about -0.0005.
            if (t <= 0.0f || t >= 1.0f) {
                return t;
            }
            // One full swing takes 3 units of 10t, that is 0.3 of the duration.
            constexpr float c = 2.0f * kPi / 3.0f;
            return -std::exp2(10.0f * t - 10.0f) * std::sin((10.0f * t - 10.75f) * c);
        }
        case Ease::OutElastic: {
            if (t <= 0.0f || t >= 1.0f) {
                return t;
            }
            constexpr float c = 2.0f * kPi / 3.0f;
            // Swings around 1, with the exponential halving the swing every 0.1 of t.
            return std::exp2(-10.0f * t) * std::sin((10.0f * t - 0.75f) * c) + 1.0f;
        }
        case Ease::InOutElastic: {
            if (t <= 0.0f || t >= 1.0f) {
                return t;
            }
            constexpr float c = 2.0f * kPi / 4.5f;
            const float s = std::sin((20.0f * t - 11.125f) * c);
            // The swing grows up to the middle and fades after it. At t = 0.5 the exponential is 1
            // and the sine -1, so both formulas give 0.5.
            return t < 0.5f ? -(std::exp2(20.0f * t - 10.0f) * s) / 2.0f
                            : (std::exp2(-20.0f * t + 10.0f) * s) / 2.0f + 1.0f;
        }
    }
    // Reached only by a value that is no enumerator, which then behaves as linear.
    return t;
}

const char* EaseName(Ease ease) {
    // Without a default label, a compiler that checks enum switches can point out a curve added to
    // Ease but not named here.
    switch (ease) {
        case Ease::Linear:
            return "Linear";
        case Ease::InQuad:
            return "InQuad";
        case Ease::OutQuad:
            return "OutQuad";
        case Ease::InOutQuad:
            return "InOutQuad";
        case Ease::InSine:
            return "InSine";
        case Ease::OutSine:
            return "OutSine";
        case Ease::InOutSine:
            return "InOutSine";
        case Ease::InCubic:
            return "InCubic";
        case Ease::OutCubic:
            return "OutCubic";
        case Ease::InOutCubic:
            return "InOutCubic";
        case Ease::InBack:
            return "InBack";
        case Ease::OutBack:
            return "OutBack";
        case Ease::InOutBack:
            return "InOutBack";
        case Ease::InBounce:
            return "InBounce";
        case Ease::OutBounce:
            return "OutBounce";
        case Ease::InOutBounce:
            return "InOutBounce";
        case Ease::InElastic:
            return "InElastic";
        case Ease::OutElastic:
            return "OutElastic";
        case Ease::InOutElastic:
            return "InOutElastic";
    }
    return "?";
}

}  // namespace engine
