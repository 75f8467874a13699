// The turn displays: every frame they light the badge of the side to play (yellow, or shown) and
// leave the other one unlit and, in the throw variant, set both characters' poses for that side.
#pragma once

#include "platform/core/math.h"
#include "platform/core/ref.h"

#include "game/frame/singleton.h"

namespace engine {
class UiImage;
}
class Spawner;
class CharacterThrowBall;

namespace match {
inline constexpr engine::Color kTurnYellow{1.0f, 235.0f / 255.0f, 4.0f / 255.0f, 1.0f};
inline constexpr engine::Color kTurnWhite{1.0f, 1.0f, 1.0f, 1.0f};
}  // namespace match

// Football and soccer.
class ConvertCharacter : public Singleton<ConvertCharacter> {
public:
    engine::Ref<engine::UiImage> imgPlayer;
    // Shown by the kick shooters when the user presses on the ball in the user's turn.
    engine::Ref<engine::SceneObject> lineBallSky;
    // Found before the first frame on the object named "Spawner".
    engine::Ref<Spawner> spawner;
    // The opponent's badge: hidden during the user's turn, shown during the opponent's.
    engine::Ref<engine::SceneObject> objImgEnemy;

    void Start() override;
    void Update() override;
};

// The throw variant.
class ConvertCharacterThrowBall : public Singleton<ConvertCharacterThrowBall> {
public:
    engine::Ref<engine::SceneObject> lineBallSky;
    engine::Ref<engine::UiImage> imgPlayer;
    engine::Ref<engine::UiImage> imgEnemy;
    // Found before the first frame on "Armature.002".
    engine::Ref<CharacterThrowBall> throwBall;

    void Start() override;
    void Update() override;
};

namespace match {
void RegisterTurnDisplayTypes();
}
