// How the factories hand a new node to the current runner; shared by the factory files.
#pragma once

#include <memory>

#include "platform/tween/detail/tween_node.h"
#include "platform/tween/tween_runner.h"

namespace engine::detail {

// `seconds`, or 0 with a warning naming `what` when it is negative or not finite.
double CheckedSeconds(float seconds, const char* what);
// The installed runner, else the world's tween system (added on first use).
TweenRunner& CurrentRunner();

template <class Handle>
Handle Start(std::shared_ptr<TweenNode> node, float duration) {
    node->duration = CheckedSeconds(duration, "duration");
    std::weak_ptr<TweenNode> weak = node;
    CurrentRunner().Add(std::move(node));
    return Handle(std::move(weak));
}

}  // namespace engine::detail
