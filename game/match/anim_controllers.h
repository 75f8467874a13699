// The animation controllers of the characters: each turns an animation type into one parameter of
// the animator on its own object. The two kick controllers (user's and opponent's models in the
// football and soccer variants) and the two throw characters (which are controller and character
// in one) share one table each.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/anim/controller.h"
#include "platform/core/component.h"
#include "platform/core/ref.h"

#include "game/frame/singleton.h"

namespace engine {
class Animator;
}

// The names that the characters' animator controllers (resources/anim/, written by
// tools/levels/make_levels.py) must declare: the parameters SetAnimation sets and the animation
// events the characters answer. The controllers' fields, their tables and the level check all read
// these.
namespace match::anim {
inline constexpr std::string_view kKick = "Kick";
inline constexpr std::string_view kVictory = "Victory";
inline constexpr std::string_view kDefeat = "Defeat";
inline constexpr std::string_view kLooking = "Looking";
inline constexpr std::string_view kOffensive = "Offensive";
inline constexpr std::string_view kOffensive1 = "Offensive1";
inline constexpr std::string_view kWalking = "Walking";
inline constexpr std::string_view kIsBallSky = "IsBallSky";
inline constexpr std::string_view kPrepareThrow = "PrepareThrow";

inline constexpr std::string_view kEventThrowBall = "EventThrowBall";
inline constexpr std::string_view kThrowBall = "ThrowBall";
inline constexpr std::string_view kThrowBallOff = "ThrowBallOff";
}  // namespace match::anim

// The user's model in the football and soccer variants.
class AnimController : public engine::Behaviour {
public:
    enum class AnimationType {
        isKick = 0,
        isLooking = 1,
        isVictory = 2,
        isDefeat = 3,
        isOffensive = 4,
        isOffensive1 = 5,
        stateChangeLooking = 6,
        stateChangeOff = 7,
        walking = 8,
        walkingOff = 9,
    };

    // The AnimController created last; empty once it is destroyed.
    static inline engine::Ref<AnimController> Ins;

    engine::Ref<engine::Animator> animator;
    // Set by the kick animation's event EventThrowBall; nothing clears it.
    bool isThrow = false;

    // A value outside AnimationType does nothing.
    void SetAnimation(AnimationType type);
    // Animation event.
    void EventThrowBall() { isThrow = true; }

    void Awake() override;
    void Start() override;

private:
    std::string KICK_KEY{match::anim::kKick};
    std::string VICTORY_KEY{match::anim::kVictory};
    std::string DEFEAT_KEY{match::anim::kDefeat};
    std::string LOOKING_KEY{match::anim::kLooking};
    std::string OFFENSIVE_KEY{match::anim::kOffensive};
    std::string OFFENSIVE1_KEY{match::anim::kOffensive1};
    std::string WALKING_KEY{match::anim::kWalking};
};

// The opponent's model in the football and soccer variants.
class AnimEnemyController : public Singleton<AnimEnemyController> {
public:
    enum class AnimationType {
        Kick = 0,
        isLooking = 1,
        isVictory = 2,
        isDefeat = 3,
        isOffensive = 4,
        isOffensive1 = 5,
        stateChangeLooking = 6,
        stateChangeOff = 7,
        walking = 8,
        walkingOff = 9,
    };

    engine::Ref<engine::Animator> animEnemy;

    void SetAnimation(AnimationType type);

    void Start() override;

private:
    std::string KICK_KEY{match::anim::kKick};
    std::string VICTORY_KEY{match::anim::kVictory};
    std::string DEFEAT_KEY{match::anim::kDefeat};
    std::string LOOKING_KEY{match::anim::kLooking};
    std::string OFFENSIVE_KEY{match::anim::kOffensive};
    std::string OFFENSIVE1_KEY{match::anim::kOffensive1};
    std::string WALKING_KEY{match::anim::kWalking};
};

// The animation types of both throw characters.
enum class ThrowAnimationType {
    throwball = 0,
    idle = 1,
    isKick = 2,
    isLooking = 3,
    isVictory = 4,
    isDefeat = 5,
    isOffensive = 6,
    stateChangeLooking = 7,
    stateChangeOff = 8,
    PrepareThrow = 9,
    PrepareOff = 10,
};

// The user's character in the throw variant, on "Armature.002".
class CharacterThrowBall : public Singleton<CharacterThrowBall> {
public:
    using AnimationType = ThrowAnimationType;

    // True between the throw animation's events ThrowBall and ThrowBallOff: the moment the ball
    // leaves the hand.
    bool isSkyBall = false;
    engine::Ref<engine::Animator> animThrowBall;

    void SetAnimation(AnimationType type);
    // Animation events.
    void ThrowBall() { isSkyBall = true; }
    void ThrowBallOff();

    void Start() override;

private:
    std::string KICK_KEY{match::anim::kKick};
    std::string VICTORY_KEY{match::anim::kVictory};
    std::string DEFEAT_KEY{match::anim::kDefeat};
    std::string LOOKING_KEY{match::anim::kLooking};
    std::string OFFENSIVE_KEY{match::anim::kOffensive};
    std::string PREPARETHROW{match::anim::kPrepareThrow};
};

// The opponent's character in the throw variant, on "Armature.002_Enemy".
class AnimEnemyThrow : public Singleton<AnimEnemyThrow> {
public:
    using AnimationType = ThrowAnimationType;

    bool isSkyBall = false;
    engine::Ref<engine::Animator> animThrowBall;

    void SetAnimation(AnimationType type);
    void ThrowBall() { isSkyBall = true; }
    void ThrowBallOff();

    void Start() override;

    // The parameter name of the prepare pose (a field of this class, unlike the user's side where
    // it is the constant PREPARETHROW).
    std::string PrepareThrow{match::anim::kPrepareThrow};

private:
    std::string KICK_KEY{match::anim::kKick};
    std::string VICTORY_KEY{match::anim::kVictory};
    std::string DEFEAT_KEY{match::anim::kDefeat};
    std::string LOOKING_KEY{match::anim::kLooking};
    std::string OFFENSIVE_KEY{match::anim::kOffensive};
};

namespace match {

// A parameter that SetAnimation sets, with its kind: what the character's animator controller must
// declare.
struct AnimatorParameterUse {
    std::string_view name;
    engine::AnimatorParameterType type;
};

// Every parameter the SetAnimation table sets, once each, in the order of the animation types: of
// the kick controllers (AnimController, AnimEnemyController) and of the throw characters.
std::vector<AnimatorParameterUse> KickControllerParameters();
std::vector<AnimatorParameterUse> ThrowCharacterParameters();

// The animation events a throw character's controller places on its clips.
inline constexpr std::string_view kThrowCharacterEvents[] = {anim::kThrowBall, anim::kThrowBallOff};

void RegisterAnimControllerTypes();

}  // namespace match
