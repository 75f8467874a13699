// Easing curves: how a tween's progress (0..1 in time) maps to progress in value.
#pragma once

namespace engine {

// Back eases overshoot by this much unless a tween asks for another amount.
inline constexpr float kDefaultOvershoot = 1.70158f;

enum class Ease {
    Linear,
    InQuad,
    OutQuad,  // the default of every tween
    InOutQuad,
    InSine,
    OutSine,
    InOutSine,
    InCubic,
    OutCubic,
    InOutCubic,
    InBack,
    OutBack,
    InOutBack,
    InBounce,
    OutBounce,
    InOutBounce,
    InElastic,
    OutElastic,
    InOutElastic,
};

inline constexpr Ease kDefaultEase = Ease::OutQuad;

// Every curve passes through (0, 0) and (1, 1); back and elastic curves leave [0, 1] in between.
// `t` outside [0, 1] is clamped. `overshoot` only shapes the back curves.
float Evaluate(Ease ease, float t, float overshoot = kDefaultOvershoot);

// The curve's name as written in code ("OutQuad"), for messages.
const char* EaseName(Ease ease);

}  // namespace engine
