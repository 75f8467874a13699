// The kick shooters, one on every ball of the football and soccer variants: a press, drag and
// release on the ball commits a kick by the character of the side to play; when that character's
// foot touches the ball, the drag launches it, the spawner is asked for the next ball and the
// characters walk for the next turn.
//
// While the ball is dragged, the preview draws the launch that the drag would give, only for a drag
// that would kick. A ball goes Ready -> Committed (isKickBall) -> Launching (isKick) -> Flying
// (isShoot), or Locked once the match is decided. A commit whose kick animation ends without the
// foot touching the ball is withdrawn: the ball is Ready again and takes a new drag.
#pragma once

#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/ref.h"
#include "platform/core/routine.h"

#include "game/frame/singleton.h"
#include "game/match/draw_trajectory.h"
#include "game/match/launch.h"

namespace engine {
class Animator;
class Rigidbody;
}  // namespace engine

class CharacterManFootball;
class CharacterManEnemyFootball;
class CharacterPlayerSoccer;
class CharacterEnemySoccer;

namespace match {

// Watches the kicking side's animator after a commit: the kick has ended once a state whose name
// holds "Kick" has been entered and then left (or has played through without looping).
class KickWatch {
public:
    void Begin(engine::Animator* animator);
    void End() { animator_ = {}; }
    bool watching() const { return static_cast<bool>(animator_); }
    // Call once a frame; true once, in the frame the kick is seen over.
    bool Ended();

private:
    engine::Ref<engine::Animator> animator_;
    bool entered_ = false;
    bool over_ = false;
    float overSince_ = 0.0f;
    std::string startState_;
    float lastTime_ = 0.0f;
};

// Calls Gone() when the ball is destroyed, through whichever hook its base leaves open.
template <class Base>
class DestroyNotice : public Base {
public:
    void OnDestroy() override { Gone(); }

protected:
    virtual void Gone() = 0;
};
template <class T>
class DestroyNotice<Singleton<T>> : public Singleton<T> {
protected:
    void OnInstanceDestroy() override { Gone(); }
    virtual void Gone() = 0;
};

// What the two kick shooters share; `Base` is the shooter's own base class and `Traits` names its
// variant's characters, preview, referee, triggers and removal tag.
template <class Base, class Traits>
class KickShooter : public DestroyNotice<Base> {
public:
    using UserCharacter = typename Traits::UserCharacter;
    using EnemyCharacter = typename Traits::EnemyCharacter;

    engine::Vec3 mousePressDownPos{0.0f};
    engine::Vec3 mouseReleasePos{0.0f};
    engine::Ref<engine::Rigidbody> rb;
    bool isShoot = false;
    bool isKick = false;
    bool isKickBall = false;
    engine::Ref<engine::Animator> animBall;
    engine::Ref<UserCharacter> characterMan;
    engine::Ref<EnemyCharacter> characterManEnemy;
    float forceMultipler = 3.0f;
    bool isStop = false;
    engine::Vec3 vecBall{0.0f};

    void Start() override;
    void Update() override;
    void OnMouseDown() override;
    void OnMouseDrag() override;
    void OnMouseUp() override;
    void OnTriggerEnter(engine::Collider& other) override;

protected:
    void Shoot(engine::Vec3 Force);
    void Gone() override;

private:
    static engine::Routine WalkPlayer(engine::Ref<UserCharacter> character);
    static engine::Routine WalkPlayerEnemy(engine::Ref<EnemyCharacter> character);
    void FootContact(bool userKicked);
    bool IsUserTurn() const;
    // Draws the arc of `drag` (or hides it when the drag launches nothing); where it ends.
    PreviewEnd ShowPreview(engine::Vec3 drag);
    bool MatchDecided() const;
    // The commit is withdrawn once the kick it started has played without a foot contact.
    void WatchKick();

    KickWatch kickWatch_;
    int ballNumber_ = 0;  // the spawner's ball count when this ball started
};

struct FootballTraits {
    using UserCharacter = CharacterManFootball;
    using EnemyCharacter = CharacterManEnemyFootball;
    static constexpr const char* kType = "DragAndShoot";
    static constexpr ShotVariant kVariant = ShotVariant::Football;
    static constexpr const char* kUserName = "man_football_Player";
    static constexpr const char* kEnemyName = "manEnemy_football";
    static constexpr const char* kSkyTrigger = "ballSky";
    static constexpr const char* kIdleTrigger = "idleBall";
    static constexpr const char* kRemovalTag = "CheckBall";
};

struct SoccerTraits {
    using UserCharacter = CharacterPlayerSoccer;
    using EnemyCharacter = CharacterEnemySoccer;
    static constexpr const char* kType = "DragBallSoccer";
    static constexpr ShotVariant kVariant = ShotVariant::Soccer;
    static constexpr const char* kUserName = "man_soccer";
    static constexpr const char* kEnemyName = "man_Enemy_soccer";
    static constexpr const char* kSkyTrigger = "BallSky";
    static constexpr const char* kIdleTrigger = "IdleBall";
    static constexpr const char* kRemovalTag = "Field";
};

void RegisterKickShooterTypes();

}  // namespace match

// The football shooter. Registers as Singleton<DragAndShoot>::Ins (the newest ball); nothing reads
// it.
class DragAndShoot : public match::KickShooter<Singleton<DragAndShoot>, match::FootballTraits> {
public:
    // One entry per cell measured by CheckHit; the length comes from the level.
    std::vector<float> distance1;
    float min = 0.0f;

    // Marks the cells nearest to where the ball touched the goal (in the plane of the board) on
    // the referee's marker objects. Nothing in the match calls it; an animation event may.
    void CheckHit();
};

// The soccer shooter: a plain component.
class DragBallSoccer : public match::KickShooter<engine::Behaviour, match::SoccerTraits> {};
