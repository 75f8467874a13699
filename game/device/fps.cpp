/*
 * Counts frames and sums real time between updates; once a second or more has gathered, it shows
 * the rate and starts a new count.
 */
#include "game/device/fps.h"

#include <cmath>
#include <cstdio>

#include "platform/core/time.h"

namespace Corvane {

std::string FPS::Format(int rate) {
    char text[16];
    std::snprintf(text, sizeof text, "%02dFPS", rate);
    return text;
}

void FPS::Update() {
    const float now = engine::Time::realtimeSinceStartup();
    _seconds += now - _time;
    _time = now;
    _frames += 1;
    if (_seconds >= 1.0f) {
        // Divides by the time actually gathered and rounds up: 60 frames in 1.02 s are 58.8, shown
        // as 59.
        const int rate = static_cast<int>(std::ceil(static_cast<float>(_frames) / _seconds));
        shown_ = Format(rate);
        if (engine::Text* label = fpsText.get())
            label->SetText(shown_);
        _seconds = 0.0f;
        _frames = 0;
    }
}

}  // namespace Corvane
