// The scenes the frame knows by name, and the two ways of opening one.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace Corvane {

enum class SceneID : std::int32_t {
    GameManager = 0,  // the boot scene: never opened, reloaded or closed through the manager
    Gameplay = 1,
    // The desktop game's popups around the match (game/frame/menus).
    Title = 2,
    Pause = 3,
    Settings = 4,
    // The number of scenes. As the target of a close it stands for the top visible scene; an
    // adopted view whose platform scene has no name in the table gets it.
    END = 5,
};

enum class SceneOpenType : std::int32_t {
    Single = 0,    // the opened scene replaces every visible scene
    Additive = 1,  // it goes on top of them
};

class SceneNames {
public:
    static constexpr std::string_view INVALID_SCENE = "InvalidScene";
    // Indexed by SceneID.
    static const std::array<std::string, 5>& ScenesNameArray();

    // The platform scene of `scene`. The boot scene and every value outside the table (END
    // included) give INVALID_SCENE, so that no request can load or close the boot scene.
    static std::string GetSceneName(SceneID scene);
};

class ExtentionHelpers {
public:
    static std::string GetName(SceneID scene) { return SceneNames::GetSceneName(scene); }
};

// "Gameplay", "END" or the number, for messages and events (unlike GetSceneName, never hides the
// boot scene).
std::string ToString(SceneID scene);
std::string_view ToString(SceneOpenType type);

}  // namespace Corvane
