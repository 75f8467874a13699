/*
 * Reports scene loads and unloads to the event stream, both those the world announces and the
 * failures of loads started here.
 */
#include "game/frame/scene_events.h"

#include "game/frame/event_stream.h"

namespace Corvane {

std::string_view ToString(engine::LoadMode mode) {
    return mode == engine::LoadMode::Single ? "Single" : "Additive";
}

engine::AsyncOperation LoadSceneReported(std::string_view name, engine::LoadMode mode) {
    // Sent before the engine is asked, so that it precedes the failure event even if the load
    // fails at once.
    EventStream::Emit(events::kSceneLoadStarted, {{"scene", name}, {"mode", ToString(mode)}});
    engine::AsyncOperation operation = engine::World::Current().LoadSceneAsync(name, mode);
    // The name is read from the operation because the caller's string_view may no longer be valid
    // when the load ends.
    operation.OnCompleted([](engine::AsyncOperation& done) {
        if (done.failed()) {
            EventStream::Emit(events::kSceneLoadFailed,
                              {{"scene", done.sceneName()}, {"error", done.error()}});
        }
    });
    return operation;
}

SceneEventReporter::SceneEventReporter(engine::World& world)
    : world_(world),
      loaded_(world.sceneLoaded.Subscribe([](engine::Scene& scene, engine::LoadMode mode) {
          EventStream::Emit(events::kSceneLoaded,
                            {{"scene", scene.name()}, {"mode", ToString(mode)}});
      })),
      unloaded_(world.sceneUnloaded.Subscribe([](engine::Scene& scene) {
          EventStream::Emit(events::kSceneUnloaded, {{"scene", scene.name()}});
      })) {}

SceneEventReporter::~SceneEventReporter() {
    // The ids kept from Subscribe end exactly these two subscriptions.
    world_.sceneLoaded.Unsubscribe(loaded_);
    world_.sceneUnloaded.Unsubscribe(unloaded_);
}

}  // namespace Corvane
