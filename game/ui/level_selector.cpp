/*
 * Shows the level catalogue as a scrolling list and lets a click change the profile's level. The
 * base scroll view reuses a pool of rows, calling OnVisible when a row is given a catalogue index
 * to show; Pick later reads the index stored there. Levels count from one and indices from zero,
 * so index 6 is level 7.
 */
#include "game/ui/level_selector.h"

#include <string>
#include <vector>

#include "platform/core/reflection.h"
#include "platform/core/scene_object.h"

#include "game/data/level_manager.h"
#include "game/data/profile.h"
#include "game/frame/required.h"
#include "game/frame/scene_manager.h"

namespace Corvane {

void LevelSelector::OnEnable() {
    MoveTo(Profile::Level() - 1);
}

void LevelSelector::Start() {
    Init(static_cast<int>(LevelManager::Levels().size()));
}

void LevelSelector::RegisterType() {
    engine::TypeRegistry::Register<LevelSelector>("LevelSelector").Base<OptimizedScrollViewY>();
}

void LevelButton::Awake() {
    Required(button, "LevelButton", "button")
        .onClick.AddListener([self = engine::Ref<LevelButton>(this)] {
            if (LevelButton* row = self.get())
                row->Pick();
        });
}

void LevelButton::OnVisible(int index) {
    _index = index;
    const int level = index + 1;
    // Decided anew on each call, since a reused row still carries the state of the entry it showed
    // before.
    Required(button, "LevelButton", "button").SetInteractable(Profile::Level() != level);
    const std::vector<std::string>& levels = LevelManager::Levels();
    const bool listed = index >= 0 && static_cast<std::size_t>(index) < levels.size();
    Required(text, "LevelButton", "text")
        .SetText(listed ? std::to_string(level) + " - " + levels[static_cast<std::size_t>(index)]
                        : std::string());
    object().SetName("Level" + std::to_string(level));
}

void LevelButton::Pick() {
    // Set before the reload, so the gameplay scene comes up with the profile already on the picked
    // level.
    Profile::SetLevel(_index + 1);
    SceneManager::ReloadScene(SceneID::Gameplay);
    if (auto* selector = GetComponentInParent<LevelSelector>())
        selector->object().SetActive(false);
}

void LevelButton::RegisterType() {
    engine::TypeRegistry::Register<LevelButton>("LevelButton")
        .Base<OptimizedScrollItem>()
        .Field("text", &LevelButton::text)
        .Field("button", &LevelButton::button);
}

}  // namespace Corvane
