// The walking characters of the football and soccer variants. Each walks between its kicking spot
// by the ball and its waiting spot, turns its model, and plays poses on its animation controller.
// The user's and the opponent's sides differ only in the names, angles and start placement of
// their traits.
#pragma once

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/ref.h"
#include "platform/core/routine.h"
#include "platform/tween/tween.h"

#include "game/match/anim_controllers.h"

namespace match {

struct Angles {
    float x, y, z;
    engine::Vec3 vec() const { return {x, y, z}; }
};

struct WalkTraits {
    const char* type;            // the class name, for errors
    const char* controllerName;  // the object that holds the animation controller
    bool placedAtSpot;           // put at the kicking spot before the first frame
    Angles turnToKick;           // while walking to the kicking spot
    Angles turnOnReach;          // on entering the kicking spot's volume
    Angles turnBack;             // while walking back
};

inline constexpr float kWalkSeconds = 3.0f;
inline constexpr float kTurnSeconds = 0.5f;
inline constexpr float kLookDelay = 2.0f;

// Shared by the four characters. `Self` names its spots (posPlayer/posPlayerStart or
// posEnemy/posEnemyStart) and its traits; `Controller` is AnimController or AnimEnemyController.
template <class Self, class Controller>
class WalkingCharacter : public engine::Behaviour {
public:
    engine::Ref<engine::SceneObject> characterAnim;
    engine::Ref<Controller> animController;
    // Set by the referee at a result: from then on the character no longer walks.
    bool isWinLose = false;
    // Reached the kicking spot at least once; never cleared.
    bool isCheck = false;
    // Reached the waiting spot at least once.
    bool isCheck2 = false;

    void WalkingPosPlayer();
    void WalkingBack();

    void Start() override;
    void OnTriggerEnter(engine::Collider& other) override;

protected:
    void Turn(engine::Vec3 euler);
    void Play(typename Controller::AnimationType type);

private:
    engine::Routine Delay1();
    // The controller on the object the traits name, found before the first frame (or at the
    // first pose asked for before that).
    void FindController();
    engine::SceneObject* KickSpot();
    engine::SceneObject* WaitSpot();

    engine::TweenHandle move_;
    engine::TweenHandle turn_;
};

}  // namespace match

class CharacterManFootball : public match::WalkingCharacter<CharacterManFootball, AnimController> {
public:
    static constexpr match::WalkTraits kTraits{
        "CharacterManFootball", "man_football", false, {0, -25, 0}, {0, 25, 0}, {0, 115, 0}};
    engine::Ref<engine::SceneObject> posPlayer;
    engine::Ref<engine::SceneObject> posPlayerStart;

    // Turns the model round (at a loss); works after the result too.
    void RotationPlayer() { Turn({0, 180, 0}); }
};

class CharacterPlayerSoccer
    : public match::WalkingCharacter<CharacterPlayerSoccer, AnimController> {
public:
    static constexpr match::WalkTraits kTraits{
        "CharacterPlayerSoccer", "Armature.001", false, {0, -25, 0}, {0, 25, 0}, {0, 115, 0}};
    engine::Ref<engine::SceneObject> posPlayer;
    engine::Ref<engine::SceneObject> posPlayerStart;

    void RotationPlayer() { Turn({0, 180, 0}); }
};

class CharacterManEnemyFootball
    : public match::WalkingCharacter<CharacterManEnemyFootball, AnimEnemyController> {
public:
    static constexpr match::WalkTraits kTraits{
        "CharacterManEnemyFootball", "man_football1", true, {0, 25, 0}, {0, -25, 0}, {0, -115, 0}};
    engine::Ref<engine::SceneObject> posEnemy;
    engine::Ref<engine::SceneObject> posEnemyStart;
};

class CharacterEnemySoccer
    : public match::WalkingCharacter<CharacterEnemySoccer, AnimEnemyController> {
public:
    static constexpr match::WalkTraits kTraits{
        "CharacterEnemySoccer", "Armature.001_enemy", true, {0, 25, 0}, {0, -25, 0}, {0, -115, 0}};
    engine::Ref<engine::SceneObject> posEnemy;
    engine::Ref<engine::SceneObject> posEnemyStart;
};

namespace match {
void RegisterCharacterTypes();
}
