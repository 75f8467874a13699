// Registers the frame's components and enums for scene and template files.
#pragma once

namespace Corvane {

// SceneManager, the views (Scene, Popup), the popup animations and the shields; the SceneID enum.
// Call after engine::RegisterWidgetTypes(), since the frame's fields name images.
void RegisterFrameTypes();

}  // namespace Corvane
