/*
 * Forwards quit and pause requests to the current World and keeps the other settings in one shared
 * state. Without a current world the requests do nothing and the matching queries answer false,
 * while the settings work regardless.
 */
#include "platform/core/application.h"

#include "platform/core/statics.h"
#include "platform/core/world.h"

namespace engine {
namespace {
struct ApplicationState {
    int targetFrameRate = -1;
    bool internetReachable = true;
    std::string persistentDataPath;
};
// Built on first use, so callers do not depend on the order in which files initialise their
// statics.
ApplicationState& TheApplicationState() {
    static ApplicationState state;
    return state;
}
// Restores the defaults, which also empties the data path; it has to be set again afterwards.
const StaticReset resetApplication([] { TheApplicationState() = ApplicationState{}; });
}  // namespace

void Application::Quit() {
    if (World* world = World::CurrentOrNull()) {
        world->Quit();
    }
}

bool Application::isQuitting() {
    World* world = World::CurrentOrNull();
    return world && world->quitDone();
}

bool Application::quitRequested() {
    World* world = World::CurrentOrNull();
    return world && world->quitRequested();
}

void Application::SetPaused(bool paused) {
    if (World* world = World::CurrentOrNull()) {
        world->SetPaused(paused);
    }
}

bool Application::isPaused() {
    World* world = World::CurrentOrNull();
    return world && world->paused();
}

std::string_view Application::version() {
    return NOUGHTS_VERSION;
}

int Application::targetFrameRate() {
    return TheApplicationState().targetFrameRate;
}
void Application::SetTargetFrameRate(int framesPerSecond) {
    TheApplicationState().targetFrameRate = framesPerSecond;
}

bool Application::internetReachable() {
    return TheApplicationState().internetReachable;
}
void Application::SetInternetReachable(bool reachable) {
    TheApplicationState().internetReachable = reachable;
}

// The reference points into the shared state, so its text changes with the next set or reset. Copy
// it to keep the old value.
const std::string& Application::persistentDataPath() {
    return TheApplicationState().persistentDataPath;
}
void Application::SetPersistentDataPath(std::string path) {
    TheApplicationState().persistentDataPath = std::move(path);
}

}  // namespace engine
