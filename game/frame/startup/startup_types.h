// Registers the start-up's components for scene and template files.
#pragma once

namespace Corvane {

// GameManager, Gameplay and Level, and the services' Analytics component that the boot scene
// holds. Call after RegisterFrameTypes().
void RegisterStartupTypes();

}  // namespace Corvane
