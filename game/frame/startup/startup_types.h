// Registers the start-up's components for scene and template files.
#pragma once

namespace Corvane {

// GameManager, Gameplay and Level, and what else the boot scene holds: the services' Analytics
// component and the developer menu (the interface toolkit's and the services' types). Call after
// RegisterFrameTypes().
void RegisterStartupTypes();

}  // namespace Corvane
