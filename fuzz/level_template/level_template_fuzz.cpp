// Feeds arbitrary text to the level builder as a level template, checked against the game's real
// component types, as a damaged or hand-edited Levels/*.json would reach it. Besides not crashing:
// a refused level leaves nothing in the world and says why in one line; a level that builds runs
// a second of play and is destroyed again.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

#include "platform/anim/animation_system.h"
#include "platform/anim/animator.h"
#include "platform/core/statics.h"
#include "platform/core/template.h"
#include "platform/core/world.h"
#include "platform/input/input.h"
#include "platform/physics/bullet/bullet_backend.h"
#include "platform/physics/physics.h"
#include "platform/render/render_system.h"
#include "platform/storage/file_store.h"
#include "platform/tween/tween_system.h"
#include "platform/widgets/widget_system.h"

#include "game/frame/frame_types.h"
#include "game/frame/startup/startup_types.h"
#include "game/match/level_check.h"
#include "game/match/match_types.h"

namespace {

bool RegisterTypes() {
    engine::RegisterPhysicsTypes();
    engine::RegisterAnimationTypes();
    engine::RegisterRenderTypes();
    engine::RegisterWidgetTypes();
    Corvane::RegisterFrameTypes();
    Corvane::RegisterStartupTypes();
    RegisterMatchTypes();
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    engine::Statics::ResetAll();
    static const bool registered = RegisterTypes();
    (void)registered;
    const engine::Result<std::unique_ptr<engine::Template>> parsed =
        engine::Template::Parse(text, "Levels/Fuzz.json");
    if (!parsed) {
        return 0;
    }
    engine::storage::SetDataFiles(std::make_shared<engine::storage::MemoryFileStore>());
    {
        engine::World world;
        world.AddSystem<engine::PhysicsWorld>(engine::physics::MakeBulletBackend());
        world.AddSystem<engine::InputSystem>();
        world.AddSystem<engine::AnimationSystem>();
        world.AddSystem<engine::TweenSystem>();
        const engine::Result<engine::SceneObject*> level = match::BuildLevel(**parsed, nullptr);
        if (!level) {
            if (level.error().empty() || level.error().find('\n') != std::string::npos) {
                std::abort();
            }
        } else {
            world.RunFrames(60);
            world.Destroy(**level);
            world.RunFrame();
        }
    }
    engine::storage::SetDataFiles(nullptr);
    return 0;
}
