/*
 * Gathers device helpers: vibration through a Java plugin, first-finger touch queries, an
 * installed-app check and small colour, distance, curve and layer functions. Awake must run before
 * the vibration levels work, as it creates the plugin and finds out whether strength can be set.
 * The four named methods test the player's switch and that flag, then Vibrate sends a duration and
 * amplitude. The touch and math helpers do not depend on that state.
 */
#include "game/device/utils.h"

#include <cmath>

#include "platform/core/random.h"
#include "platform/core/scene_object.h"
#include "platform/core/transform.h"
#include "platform/input/input.h"

#include "game/data/preference.h"

namespace Corvane {

namespace {

using engine::bridge::JavaClass;
using engine::bridge::JavaObject;

// Without a Preference, vibration counts as off.
bool VibrationOn() {
    const Preference* preference = Preference::Instance();
    return preference && preference->VibrationOn();
}

struct Strength {
    int milliseconds;
    int amplitude;
};

// Both numbers rise with the level, from 6 ms at amplitude 20 to 80 ms at 255. The final zero pair
// covers a value outside the enumeration.
Strength StrengthOf(Utils::VibrationLevel level) {
    switch (level) {
        case Utils::VibrationLevel::Flash:
            return {6, 20};
        case Utils::VibrationLevel::Light:
            return {20, 40};
        case Utils::VibrationLevel::Medium:
            return {40, 100};
        case Utils::VibrationLevel::Heavy:
            return {80, 255};
    }
    return {0, 0};
}

}  // namespace

void Utils::Awake() {
    // Each class handle goes at the end of its block, also when a call in it throws.
    {
        const JavaClass host(engine::bridge::kHostActivityClass);
        // Fetched first because createInstance below takes the activity as its argument.
        activityContext = host.GetStatic("currentActivity").AsObject();
    }
    {
        const JavaClass library("com.quorbel.utilslibrary.Utils");
        plugin = library.CallStatic("createInstance", {activityContext}).AsObject();
    }
    {
        const JavaClass version("android.os.Build$VERSION");
        // True from API level 26, where Android introduced vibration with an amplitude.
        _vibrationCustomizable = version.GetStatic("SDK_INT").AsInt() > 25;
    }
}

// Below API level 26 this does nothing, and so do Light and Medium; Heavy alone falls back to the
// default vibration.
void Utils::VibrateFlash() {
    if (VibrationOn() && _vibrationCustomizable)
        Vibrate(VibrationLevel::Flash);
}

void Utils::VibrateLight() {
    if (VibrationOn() && _vibrationCustomizable)
        Vibrate(VibrationLevel::Light);
}

void Utils::VibrateMedium() {
    if (VibrationOn() && _vibrationCustomizable)
        Vibrate(VibrationLevel::Medium);
}

void Utils::VibrateHeavy() {
    if (!VibrationOn())
        return;
    if (_vibrationCustomizable)
        Vibrate(VibrationLevel::Heavy);
    else
        engine::bridge::VibrateDefault();
}

// Tests neither the switch nor the API level; the callers above have done so.
void Utils::Vibrate(VibrationLevel level) {
    const Strength strength = StrengthOf(level);
    plugin.Call("Vibrate", {strength.milliseconds, strength.amplitude});
}

void Utils::OnTriggerEnter(engine::Collider& other) {
    (void)other;
    engine::bridge::VibrateDefault();
}

// Reads 0xRRGGBB: 0xFF8000 gives 1, 128 / 255 = 0.502 and 0. The top byte is ignored and alpha is
// always 1.
engine::Color Utils::ColorFromUint(std::uint32_t hex) {
    const auto channel = [hex](int shift) {
        return static_cast<float>((hex >> shift) & 0xFFu) / 255.0f;
    };
    return engine::Color(channel(16), channel(8), channel(0), 1.0f);
}

// Height is left out: from (0, 5, 0) to (3, 9, 4) the distance is 5, from 3 and 4 alone.
float Utils::LandDistance(engine::Vec3 a, engine::Vec3 b) {
    return std::hypot(a.x - b.x, a.z - b.z);
}

// True from the frame the first finger lands until it lifts, while it is off the widgets. Further
// fingers are not looked at.
bool Utils::NonUIHold() {
    if (engine::Input::touchCount() < 1)
        return false;
    const engine::Touch touch = engine::Input::GetTouch(0);
    return touch.phase != engine::TouchPhase::Ended &&
           touch.phase != engine::TouchPhase::Canceled &&
           !engine::Input::IsPointerOverWidget(touch.fingerId);
}

// True just in the frame the touch begins, when NonUIHold is true as well.
bool Utils::NonUITapped() {
    if (engine::Input::touchCount() < 1)
        return false;
    const engine::Touch touch = engine::Input::GetTouch(0);
    return touch.phase == engine::TouchPhase::Began &&
           !engine::Input::IsPointerOverWidget(touch.fingerId);
}

// Unlike the two above, this also counts a finger lifted over a widget.
bool Utils::TouchReleased() {
    if (engine::Input::touchCount() < 1)
        return false;
    const engine::TouchPhase phase = engine::Input::GetTouch(0).phase;
    return phase == engine::TouchPhase::Ended || phase == engine::TouchPhase::Canceled;
}

// Does not check the touch count, so call it when there is a touch, for example after NonUIHold
// returned true.
engine::Vec2 Utils::TouchPosition() {
    return engine::Input::GetTouch(0).position;
}

bool Utils::IsAppInstalled(const std::string& bundleId) {
    if (bundleId.empty())
        return false;
    // Asks for the activity itself instead of using activityContext, so this works without Awake
    // having run.
    const JavaObject activity = [] {
        const JavaClass host(engine::bridge::kHostActivityClass);
        return host.GetStatic("currentActivity").AsObject();
    }();
    const JavaObject packageManager = activity.Call("getPackageManager").AsObject();
    try {
        // A null intent means there is nothing to launch, so an installed package without a
        // launchable activity also gives false. Only a bridge error in this query is caught; one
        // from the calls above reaches the caller.
        return !packageManager.Call("getLaunchIntentForPackage", {bundleId}).IsNull();
    } catch (const engine::bridge::BridgeError&) {
        return false;
    }
}

float Utils::RandomCurveValue(const engine::Curve& curve) {
    if (curve.keys.empty())
        return 0.0f;
    // Picks a time between the first and last key, so the keys must be in time order. Keys at 0
    // and 2 give a time in that range, and the result is the curve's value there.
    return curve.Evaluate(engine::Random::Range(curve.keys.front().time, curve.keys.back().time));
}

// Sets the object itself, then descends through its children, so the whole subtree ends on one
// layer.
void Utils::SetLayerRecursively(engine::SceneObject& go, int layerNumber) {
    go.SetLayer(layerNumber);
    for (engine::Transform* child : go.transform().children())
        SetLayerRecursively(child->object(), layerNumber);
}

}  // namespace Corvane
