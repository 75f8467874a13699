// The throw shooters. DragThrowBall is on every ball of the throw variant: the ball waits,
// kinematic, at the holding point of the side to play; a release starts that side's throw, and at
// the throw moment (the character's isSkyBall) the ball is let go and pushed with a force from the
// drag. ThrowBallMan is a simpler thrower for levels that carry it.
#pragma once

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/ref.h"
#include "platform/core/routine.h"

namespace engine {
class Rigidbody;
}

class CharacterThrowBall;
class AnimEnemyThrow;

class DragThrowBall : public engine::Behaviour {
public:
    // Where a held ball sits, from its side's holding point.
    static constexpr engine::Vec3 kHoldOffset{0.0817f, 0.061f, 0.0f};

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
    void OnDestroy() override;

    // Lets the ball go 0.23 seconds on. Nothing in the match starts it; an animation event may,
    // through the operation of the same name.
    engine::Routine StopBall();

private:
    void Shoot(engine::Vec3 Force);
    void Push(float factor, engine::Vec3 Force);
    bool IsUserTurn() const;

    int ballNumber_ = 0;  // the spawner's ball count when this ball started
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
};

namespace match {
void RegisterThrowShooterTypes();
}
