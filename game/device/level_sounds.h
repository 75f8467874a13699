// What a level template uses to sound and vibrate: small components that it places on its own
// objects, each answering a hook the engine or the match already calls, and each going through the
// sound manager and the device utilities, so that the player's switches decide.
//
//   SoundEvents      on an animator's object: animation events call PlaySfx("kick"); on a
//                    button: its click calls Play(), which plays `sfx`
//   SoundOnEnable    on an object the match shows (a mark, the broken glass): plays as it appears
//   SoundOnTrigger   on a body: plays when a collider of one of its tags enters (a foot, the ball)
//   MatchSounds      on the referee's object: the result's sound, and the level's music
//   SurviveSceneLoads  on a root object of the boot scene (the sound manager's): kept across loads
#pragma once

#include <string>
#include <vector>

#include "platform/core/component.h"

namespace engine {
class Collider;
}

namespace Corvane {

// Vibration strength for the components below: "" (none), "Flash", "Light", "Medium", "Heavy".
void VibrateNamed(const std::string& level);

class SoundEvents : public engine::Behaviour {
public:
    // Editor-set: 1 plays a plain effect; any other pitch a pitched one.
    float pitch = 1.0f;
    std::string sfx;

    void PlaySfx(const std::string& key);
    void Play();
};

class SoundOnEnable : public engine::Behaviour {
public:
    std::string sfx;
    float pitch = 1.0f;
    std::string vibration;

    void OnEnable() override;
};

class SoundOnTrigger : public engine::Behaviour {
public:
    std::string sfx;
    // The other collider's tags that sound; empty: any.
    std::vector<std::string> tags;
    // Sound only the first time (a ball is kicked once).
    bool once = true;

    void OnTriggerEnter(engine::Collider& other) override;

private:
    bool sounded_ = false;
};

class MatchSounds : public engine::Behaviour {
public:
    std::string win = "win";
    std::string lose = "lose";
    std::string draw = "draw";
    std::string vibration = "Medium";
    // The track started when the level starts (kept playing across replays: the same track again
    // does nothing), looping, after musicDelay seconds.
    std::string music;
    float musicDelay = 0.0f;

    void Start() override;
    // The referee's message on its result: "win", "loss" or "draw".
    void OnMatchResult(const std::string& result);
};

class SurviveSceneLoads : public engine::Behaviour {
public:
    void Awake() override;
};

// Registers the sound manager, the utilities, the list, the rate label and the components above.
void RegisterDeviceTypes();

}  // namespace Corvane
