// The throw shooters. DragThrowBall is on every ball of the throw variant: the ball waits,
// kinematic, at the holding point of the side to play; a release with an upward drag starts that
// side's throw (one that does not go up is taken back: it would throw the ball at the camera), and
// at the throw moment (the character's isSkyBall) the ball is let go and pushed with a force from
// the drag. A thrown ball is out of play: it takes no press, and one that misses every balloon
// leaves the field a second after it lands. ThrowBallMan is a simpler thrower for levels that
// carry it.
#pragma once

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/ref.h"
#include "platform/core/routine.h"

#include "game/match/draw_trajectory.h"

namespace engine {
class Rigidbody;
}

class CharacterThrowBall;
class AnimEnemyThrow;

class DragThrowBall : public engine::Behaviour {
public:
    // Where a held ball sits, from its side's holding point.
    static constexpr engine::Vec3 kHoldOffset{0.0817f, 0.061f, 0.0f};
    // Seconds after which a thrown ball that missed is removed, once it is on the ground.
    static constexpr float kMissRemoval = 1.0f;

    bool isThrow = false;
    engine::Vec3 mousePressDownPos{0.0f};
    engine::Vec3 mouseReleasePos{0.0f};
    engine::Ref<engine::Rigidbody> rb;
    bool isShoot = false;
    // The match is decided: drags draw nothing and releases are ignored. Set again every frame
    // while the referee says so; a "FootRight" contact clears it.
    bool isKickBall = false;
    engine::Ref<CharacterThrowBall> manThrow;
    engine::Ref<AnimEnemyThrow> manEnemyThrow;
    float forceMultipler = 3.0f;

    void Start() override;
    void Update() override;
    void OnMouseDown() override;
    void OnMouseDrag() override;
    void OnMouseUp() override;
    void OnTriggerEnter(engine::Collider& other) override;
    void OnCollisionEnter(engine::Collision& collision) override;
    void OnDestroy() override;

    // Lets the ball go 0.23 seconds on. Nothing in the match starts it; an animation event may,
    // through the operation of the same name.
    engine::Routine StopBall();

private:
    void Shoot(engine::Vec3 Force);
    void Push(float factor, engine::Vec3 Force);
    bool IsUserTurn() const;
    // Draws the arc of the push `drag` would give (or hides it for a drag that throws nothing);
    // where it ends.
    match::PreviewEnd ShowPreview(engine::Vec3 drag);

    int ballNumber_ = 0;  // the spawner's ball count when this ball started
    bool removing_ = false;
};

class ThrowBallMan : public engine::Behaviour {
public:
    engine::Vec3 mousePressDownPos{0.0f};
    engine::Vec3 mouseReleasePos{0.0f};
    engine::Ref<engine::Rigidbody> rb;
    bool isShoot = false;
    float forceMultipler = 3.0f;

    void Start() override;
    void Update() override;
    void OnMouseDown() override;
    void OnMouseDrag() override;
    void OnMouseUp() override;

private:
    void Shoot(engine::Vec3 Force);
    match::PreviewEnd ShowPreview(engine::Vec3 drag);
};

namespace match {
void RegisterThrowShooterTypes();
}
