#include "game/frame/startup/startup_types.h"

#include "platform/core/reflection.h"

#include "game/device/level_sounds.h"
#include "game/frame/scene_base.h"
#include "game/frame/startup/game_manager.h"
#include "game/frame/startup/gameplay.h"
#include "game/frame/startup/level.h"
#include "game/services/analytics.h"
#include "game/services/service_types.h"
#include "game/ui/ui_types.h"

namespace Corvane {

void RegisterStartupTypes() {
    using engine::TypeRegistry;
    // The boot scene also holds the developer menu and the sound manager; the level templates sound
    // through the device components.
    RegisterUiTypes();
    RegisterServiceTypes();
    RegisterDeviceTypes();
    TypeRegistry::Register<GameManager>("GameManager");
    TypeRegistry::Register<Analytics>("Analytics");
    TypeRegistry::Register<Level>("Level");
    TypeRegistry::Register<Gameplay>("Gameplay")
        .Base<Scene>()
        .Field("levelText", &Gameplay::levelText)
        .Operation("Play", &Gameplay::Play)
        .Operation("Win", &Gameplay::Win)
        .Operation("Lose", &Gameplay::Lose);
}

}  // namespace Corvane
