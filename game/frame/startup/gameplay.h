// The view of the gameplay scene. Once the start-up sequence is over it builds the level of the
// profile's level number: the catalogue entry's template, placed under itself, with the number on
// screen; then the loading shield and the splash fade out. The match runs inside the template.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "platform/base/error.h"
#include "platform/core/ref.h"
#include "platform/core/statics.h"
#include "platform/widgets/graphic.h"

#include "game/frame/scene_base.h"
#include "game/frame/startup/level.h"

namespace engine {
class SceneObject;
class Template;
class Transform;
}  // namespace engine

namespace Corvane {

class Gameplay : public Scene {
public:
    // Makes the copy of a level template under `parent` (keeping the template's local placement),
    // or fails with the reason. The default copies the template as it is; the program installs
    // the match's builder, which first checks that the level holds what its match looks up.
    using LevelBuilder = std::function<engine::Result<engine::SceneObject*>(
        const engine::Template& level, engine::Transform& parent)>;
    // An empty builder restores the default. The statics reset does too.
    static void SetLevelBuilder(LevelBuilder builder);

    enum class State : std::int32_t { Init = 0, Play = 1, Win = 2, Lose = 3 };

    // Set in the editor: the label that shows the level number.
    engine::Ref<engine::Text> levelText;

    // The gameplay view created last (never cleared).
    static Gameplay* Instance() { return instance_.get(); }
    // The level template placed by the last build.
    Corvane::Level* Level() const { return level_.get(); }
    State state() const { return _state; }

    void Play() { ChangeState(State::Play); }
    void Win() { ChangeState(State::Win); }
    void Lose() { ChangeState(State::Lose); }

    void Awake() override;
    void Start() override;

    // Builds the level now. A catalogue that cannot be read or is empty, an unsafe name or a
    // template that is missing, broken or lacks a Level on its root leaves the level unbuilt and
    // the shields up, with an error naming the level, the entry and the file.
    void BuildLevel();

private:
    void ChangeState(State state);
    void Fail(int level, const std::string& entry, const std::string& why);

    State _state = State::Init;
    engine::Ref<Corvane::Level> level_;

    static inline engine::Ref<Gameplay> instance_;
    static inline LevelBuilder builder_;
    static inline const engine::StaticReset resetStatics_{[] {
        instance_ = {};
        builder_ = {};
    }};
};

}  // namespace Corvane
