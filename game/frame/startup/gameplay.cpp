/*
 * Builds the current level under this object once the start-up sequence allows it. The profile's
 * level number picks a name from the catalogue, the name is checked and loaded as a template, and
 * the copy must carry a Level component. Each step that fails reports through Fail and ends the
 * build, so the loading shield and the splash are hidden only after a level stands.
 */
#include "game/frame/startup/gameplay.h"

#include <stdexcept>

#include "platform/core/log.h"
#include "platform/core/resources.h"
#include "platform/core/scene_object.h"
#include "platform/core/world.h"

#include "game/data/level_manager.h"
#include "game/data/profile.h"
#include "game/frame/event_stream.h"
#include "game/frame/required.h"
#include "game/frame/scene_manager.h"
#include "game/frame/startup/game_manager.h"

namespace Corvane {

// Replaces the plain instantiation in BuildLevel; an empty builder brings it back. It has to be
// set before the build runs to have an effect on it.
void Gameplay::SetLevelBuilder(LevelBuilder builder) {
    builder_ = std::move(builder);
}

void Gameplay::Awake() {
    instance_ = engine::Ref<Gameplay>(this);
}

void Gameplay::Start() {
    // During the first start-up the build waits in the sequence's queue; later it runs at once.
    GameManager::Init([self = engine::Ref<Gameplay>(this)] {
        // This object may be destroyed while the callback waits in the queue; then nothing is
        // built.
        if (Gameplay* live = self.get())
            live->BuildLevel();
    });
}

void Gameplay::BuildLevel() {
    const int n = Profile::Level();
    const std::vector<std::string>* names = nullptr;
    try {
        names = &LevelManager::Levels();
    } catch (const LevelCatalogueError& error) {
        Fail(n, "", error.what());
        return;
    }
    // Must come before the index is worked out, which divides by the number of names.
    if (names->empty()) {
        Fail(n, "", "the level catalogue is empty");
        return;
    }
    // Levels wrap around the catalogue: with 10 names, level 11 plays the first again.
    const auto count = static_cast<long long>(names->size());
    // Adding the count before the second remainder keeps the index in range for numbers below 1:
    // with 10 names, level 0 gives -1, then 9, the last name. The long long arithmetic keeps the
    // subtraction from overflowing an int.
    const auto index = static_cast<std::size_t>(((n - 1LL) % count + count) % count);
    const std::string& name = (*names)[index];
    const std::string entry = "catalogue entry " + std::to_string(index + 1) + " '" + name + "'";
    // A name becomes a resource path only when it cannot reach outside the template folder.
    if (!LevelManager::IsSafeName(name)) {
        Fail(n, entry, "the name is not a plain template name (no separators, '..' or roots)");
        return;
    }
    const std::string path = std::string(LevelManager::kTemplateFolder) + name;
    const engine::Result<const engine::Template*> original = engine::Resources::LoadTemplate(path);
    if (!original) {
        Fail(n, entry, original.error());
        return;
    }
    engine::World& world = object().world();
    engine::SceneObject* copy = nullptr;
    if (builder_) {
        const engine::Result<engine::SceneObject*> built = builder_(**original, transform());
        if (!built) {
            Fail(n, entry, built.error());
            return;
        }
        copy = *built;
    } else {
        copy = &world.Instantiate(**original, &transform());
    }
    auto* level = copy->GetComponent<Corvane::Level>();
    if (level == nullptr) {
        // The copy already hangs under this object, so it is removed before the failure is
        // reported.
        world.Destroy(*copy);
        Fail(n, entry, "the template '" + path + "' has no Level component on its root");
        return;
    }
    level_ = engine::Ref<Corvane::Level>(level);
    Required(levelText, "Gameplay", "levelText").SetText("Level " + std::to_string(n));
    EventStream::Emit(
        events::kLevelBuilt,
        {{"level", n}, {"template", name}, {"index", static_cast<std::int64_t>(index)}});
    SceneManager::HideLoading();
    SceneManager::HideSplash();
}

// The entry is empty when the build failed before a name was picked; the log line then leaves out
// the brackets, while the event still carries the empty field.
void Gameplay::Fail(int level, const std::string& entry, const std::string& why) {
    const std::string where = entry.empty() ? "" : " (" + entry + ")";
    engine::Log::Error("Gameplay: cannot build level " + std::to_string(level) + where + ": " +
                       why);
    EventStream::Emit(events::kLevelBuildFailed,
                      {{"level", level}, {"entry", entry}, {"error", why}});
}

void Gameplay::ChangeState(State state) {
    // The value is checked before anything else, so an unknown state throws and leaves the current
    // one unchanged.
    switch (state) {
        case State::Init:
        case State::Play:
        case State::Win:
        case State::Lose:
            break;
        default:
            throw std::out_of_range("Gameplay::State " +
                                    std::to_string(static_cast<std::int32_t>(state)));
    }
    if (state == _state)
        return;
    // No state has an exit or an entry step; the results are handled inside the level.
    _state = state;
}

}  // namespace Corvane
