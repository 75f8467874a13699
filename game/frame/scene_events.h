// Scene loads as the event stream reports them: the engine's loads and unloads, and the loads that
// the frame asks for (with their failures).
#pragma once

#include <string_view>

#include "platform/core/world.h"

namespace Corvane {

// Asks the engine for a platform scene: "scene_load_started" now, and "scene_load_failed" (with the
// engine's message) if the load fails.
engine::AsyncOperation LoadSceneReported(std::string_view name, engine::LoadMode mode);

// While it lives, every scene the world loads or unloads is reported ("scene_loaded",
// "scene_unloaded"). The world must outlive it.
class SceneEventReporter {
public:
    explicit SceneEventReporter(engine::World& world);
    ~SceneEventReporter();
    SceneEventReporter(const SceneEventReporter&) = delete;
    SceneEventReporter& operator=(const SceneEventReporter&) = delete;

private:
    engine::World& world_;
    std::uint64_t loaded_;
    std::uint64_t unloaded_;
};

std::string_view ToString(engine::LoadMode mode);

}  // namespace Corvane
