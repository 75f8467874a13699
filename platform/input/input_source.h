// Where input comes from: a window system, or a script for tests and headless runs.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/input/input_event.h"

namespace engine {

// The moment of a poll: the frame number the frame loop reports and the unscaled time since
// start-up, in seconds.
struct InputClock {
    std::int64_t frame = 0;
    double time = 0.0;
};

class InputSource {
public:
    virtual ~InputSource() = default;
    // Appends, in the order they happened, the events since the previous poll.
    virtual void Poll(const InputClock& now, std::vector<InputEvent>& out) = 0;
};

}  // namespace engine
