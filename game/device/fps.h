// A component that shows the frame rate once per second on a text label: "60FPS", "09FPS".
#pragma once

#include <string>

#include "platform/core/component.h"
#include "platform/core/ref.h"
#include "platform/widgets/graphic.h"

namespace Corvane {

class FPS : public engine::Behaviour {
public:
    // Editor-set; may be none (the rate is still counted).
    engine::Ref<engine::Text> fpsText;

    void Update() override;

    // The text of the last display ("" before the first).
    const std::string& shown() const { return shown_; }
    static std::string Format(int rate);

private:
    float _time = 0.0f;
    float _seconds = 0.0f;
    int _frames = 0;
    std::string shown_;
};

}  // namespace Corvane
