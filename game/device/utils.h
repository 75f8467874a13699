// The device utilities: vibration in four strengths through the maker's Android library (reached
// over the device bridge), obeying the player's vibration switch; and small static helpers for
// touches, installed apps, colours, curves, layers and horizontal distances.
#pragma once

#include <cstdint>
#include <string>

#include "platform/anim/curve.h"
#include "platform/bridge/bridge.h"
#include "platform/core/math.h"

#include "game/frame/singleton.h"

namespace engine {
class Collider;
class SceneObject;
}  // namespace engine

namespace Corvane {

class Utils : public Singleton<Utils> {
public:
    enum class VibrationLevel : std::int32_t { Flash = 0, Light = 1, Medium = 2, Heavy = 3 };

    using Singleton<Utils>::Instance;

    // The host activity and the library instance made for it; taken when the component is first
    // created.
    engine::bridge::JavaObject activityContext;
    engine::bridge::JavaObject plugin;

    // Flash, Light and Medium vibrate only where the strength can be chosen (API level 26 on);
    // Heavy falls back to the platform's default vibration there.
    void VibrateFlash();
    void VibrateLight();
    void VibrateMedium();
    void VibrateHeavy();

    // Takes the activity, makes the library instance and reads the SDK level. Bridge errors are not
    // caught: they end the creation step.
    void Awake() override;
    // Any collider entering this component's trigger volume: the default vibration, switch or not.
    void OnTriggerEnter(engine::Collider& other) override;

    bool vibrationCustomizable() const { return _vibrationCustomizable; }

    // Red from bits 16-23, green 8-15, blue 0-7; alpha 1; bits 24-31 ignored.
    static engine::Color ColorFromUint(std::uint32_t hex);
    // The distance with both heights set to 0.
    static float LandDistance(engine::Vec3 a, engine::Vec3 b);
    // A first touch exists, is not ended or cancelled, and is not over a widget.
    static bool NonUIHold();
    // A first touch has just touched down, not over a widget.
    static bool NonUITapped();
    // A first touch exists and is ended or cancelled.
    static bool TouchReleased();
    // The first touch's position; std::out_of_range when there is no touch.
    static engine::Vec2 TouchPosition();
    // Whether an app of that package name can be launched; errors of the query give false.
    static bool IsAppInstalled(const std::string& bundleId);
    // The curve's value at a time drawn uniformly between its first and last keys' times.
    static float RandomCurveValue(const engine::Curve& curve);
    // The object and every descendant, inactive ones included.
    static void SetLayerRecursively(engine::SceneObject& go, int layerNumber);

private:
    void Vibrate(VibrationLevel level);

    bool _vibrationCustomizable = false;
};

}  // namespace Corvane
