/*
 * Adds speed times the smoothed frame time to the local Euler angles: at 90 degrees per second, a
 * 0.02 second frame adds 1.8 degrees.
 */
#include "game/match/rotate_arbitrary.h"

#include "platform/core/reflection.h"
#include "platform/core/scene_object.h"
#include "platform/core/time.h"

namespace Corvane {

void RotateArbitrary::Update() {
    engine::Transform& t = transform();
    t.SetLocalEulerAngles(t.localEulerAngles() + speed * engine::Time::smoothDeltaTime());
}

}  // namespace Corvane

namespace match {

void RegisterRotateArbitraryType() {
    engine::TypeRegistry::Register<Corvane::RotateArbitrary>("RotateArbitrary")
        .Field("speed", &Corvane::RotateArbitrary::speed);
}

}  // namespace match
