#include "platform/core/application.h"

#include "platform/core/statics.h"
#include "platform/core/world.h"

namespace engine {
namespace {
struct State {
    int targetFrameRate = -1;
    bool internetReachable = true;
    std::string persistentDataPath;
};
State& TheState() {
    static State state;
    return state;
}
const StaticReset resetApplication([] { TheState() = State{}; });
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
    return TheState().targetFrameRate;
}
void Application::SetTargetFrameRate(int framesPerSecond) {
    TheState().targetFrameRate = framesPerSecond;
}

bool Application::internetReachable() {
    return TheState().internetReachable;
}
void Application::SetInternetReachable(bool reachable) {
    TheState().internetReachable = reachable;
}

const std::string& Application::persistentDataPath() {
    return TheState().persistentDataPath;
}
void Application::SetPersistentDataPath(std::string path) {
    TheState().persistentDataPath = std::move(path);
}

}  // namespace engine
