/*
 * Turns scene ids and open types into text, either as platform scene names that hide the boot
 * scene or as plain labels for messages.
 */
#include "game/frame/scene_id.h"

namespace Corvane {

const std::array<std::string, 5>& SceneNames::ScenesNameArray() {
    // The order must follow the values of SceneID, because names are looked up by index.
    static const std::array<std::string, 5> names{"GameManager", "Gameplay", "Title", "Pause",
                                                  "Settings"};
    return names;
}

std::string SceneNames::GetSceneName(SceneID scene) {
    const auto index = static_cast<std::int32_t>(scene);
    const auto& names = ScenesNameArray();
    // Settings (4) passes, while GameManager (0) and END (5) fall through to INVALID_SCENE.
    if (index >= 1 && index < static_cast<std::int32_t>(names.size()))
        return names[static_cast<std::size_t>(index)];
    return std::string(INVALID_SCENE);
}

std::string ToString(SceneID scene) {
    switch (scene) {
        case SceneID::GameManager:
            return "GameManager";
        case SceneID::Gameplay:
            return "Gameplay";
        case SceneID::Title:
            return "Title";
        case SceneID::Pause:
            return "Pause";
        case SceneID::Settings:
            return "Settings";
        case SceneID::END:
            return "END";
    }
    // A value outside the enum is shown as its number, so 7 gives "7".
    return std::to_string(static_cast<std::int32_t>(scene));
}

std::string_view ToString(SceneOpenType type) {
    return type == SceneOpenType::Single ? "Single" : "Additive";
}

}  // namespace Corvane
