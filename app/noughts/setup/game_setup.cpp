/*
 * Builds the parts that a run joins together before its first scene. PrepareGame fills the
 * process-wide type registries and installs the level builder, AddGameSystems fills one world, and
 * the remaining functions choose a backend from a flag and hand it to the caller. Services and
 * device come back already wrapped for the event stream.
 */
#include "app/noughts/setup/game_setup.h"

#include <chrono>
#include <future>
#include <string>
#include <utility>

#include "platform/anim/animation_system.h"
#include "platform/anim/animator.h"
#include "platform/audio/audio_system.h"
#include "platform/audio/sdl_mixer/sdl_mixer_backend.h"
#include "platform/bridge/desktop/desktop_device.h"
#include "platform/bridge/null/null_device.h"
#include "platform/core/log.h"
#include "platform/core/world.h"
#include "platform/input/input.h"
#include "platform/input/picking/collider_picking.h"
#include "platform/physics/bullet/bullet_backend.h"
#include "platform/physics/physics.h"
#include "platform/render/render_system.h"
#include "platform/sdk/desktop/desktop_sdk.h"
#include "platform/tween/tween_system.h"
#include "platform/widgets/widget_system.h"

#include "game/frame/frame_types.h"
#include "game/frame/menus/menus.h"
#include "game/frame/startup/gameplay.h"
#include "game/frame/startup/startup_types.h"
#include "game/match/level_check.h"
#include "game/match/match_types.h"

#include "app/noughts/setup/event_output.h"

namespace noughts {

namespace {

// The check still answers on the backend's thread; the call returns once it has, or after a second,
// leaving a silent backend to the start-up's own timeout.
class SettledDependencyCheck final : public engine::sdk::AnalyticsBackend {
public:
    explicit SettledDependencyCheck(std::shared_ptr<AnalyticsBackend> inner)
        : inner_(std::move(inner)) {}

    void CheckDependencies(std::function<void(std::string status)> done) override {
        // Shared between this call and the callback, so an answer that comes after the wait has
        // ended still finds a live promise. The pointer also makes the lambda copyable, which
        // std::function requires and a bare promise would prevent.
        auto answered = std::make_shared<std::promise<void>>();
        std::future<void> answer = answered->get_future();
        inner_->CheckDependencies([done = std::move(done), answered](std::string status) {
            // `done` runs before the promise is set, so a caller released by the answer finds the
            // callback's work finished. The backend must answer once only: a second set_value
            // throws.
            done(std::move(status));
            answered->set_value();
        });
        // An answer after 50 ms ends the wait at 50 ms; one after 1.5 s finds the caller gone
        // since 1 s, and `done` still runs then. `done` must not wait for the calling thread,
        // which is blocked here.
        answer.wait_for(std::chrono::seconds(1));
    }
    void SetCollectionEnabled(bool enabled) override { inner_->SetCollectionEnabled(enabled); }
    void LogEvent(std::string_view name, const engine::sdk::Parameters& parameters) override {
        inner_->LogEvent(name, parameters);
    }
    void SetUserId(std::string_view userId) override { inner_->SetUserId(userId); }

private:
    std::shared_ptr<AnalyticsBackend> inner_;
};

}  // namespace

void PrepareGame() {
    engine::RegisterWidgetTypes();
    engine::RegisterAnimationTypes();
    engine::RegisterPhysicsTypes();
    engine::RegisterRenderTypes();
    Corvane::RegisterFrameTypes();
    Corvane::RegisterStartupTypes();
    Corvane::RegisterMenuTypes();
    RegisterMatchTypes();
    // The parent arrives as a reference and goes on as a pointer, so BuildLevel never gets a null
    // parent from here.
    Corvane::Gameplay::SetLevelBuilder(
        [](const engine::Template& level, engine::Transform& parent) {
            return match::BuildLevel(level, &parent);
        });
}

// The returned reference is to a system the world owns, so it must not be used after the world is
// gone.
engine::InputSystem& AddGameSystems(engine::World& world,
                                    std::unique_ptr<engine::InputSource> source) {
    auto& input = world.AddSystem<engine::InputSystem>(std::move(source));
    engine::UseCameraRayPicking(input, engine::PickTriggers::PassThrough);
    world.AddSystem<engine::PhysicsWorld>(engine::physics::MakeBulletBackend());
    world.AddSystem<engine::AnimationSystem>();
    world.AddSystem<engine::TweenSystem>();
    world.AddSystem<engine::WidgetSystem>();
    world.AddSystem<engine::AudioSystem>();
    return input;
}

engine::sdk::Services GameServices(const std::filesystem::path& dataFolder, bool settled,
                                   engine::sdk::AdViewer viewer) {
    engine::sdk::Services services =
        ReportingEvents(engine::sdk::CreateDesktopServices(dataFolder, viewer));
    // The waiting wrapper goes outside the reporting one: a logged event passes through it, is
    // reported, then reaches the desktop backend. Only analytics is replaced, as its check is the
    // call being waited for.
    if (settled)
        services.analytics =
            std::make_shared<SettledDependencyCheck>(std::move(services.analytics));
    return services;
}

std::shared_ptr<engine::bridge::Device> GameDevice(bool window) {
    if (window)
        return ReportingEvents(std::make_shared<engine::bridge::DesktopDevice>());
    return ReportingEvents(std::make_shared<engine::bridge::NullDevice>());
}

// Null means silence, whether no sound was asked for or the mixer failed to open; only the failure
// is logged.
std::unique_ptr<engine::audio::AudioBackend> GameAudio(bool soundCard) {
    if (!soundCard)
        return nullptr;
    engine::Result<std::unique_ptr<engine::audio::AudioBackend>> backend =
        engine::audio::OpenSdlMixerBackend();
    if (!backend) {
        engine::Log::Warning(backend.error() + "; the game goes on silent");
        return nullptr;
    }
    // The backend has a single owner, so it is moved out of the result instead of copied.
    return *std::move(backend);
}

}  // namespace noughts
