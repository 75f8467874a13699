// Vector, rotation and colour types of the engine (GLM underneath) and the few helpers the game
// uses.
#pragma once

#include <optional>
#include <string_view>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace engine {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Vec4 = glm::vec4;
using Quat = glm::quat;
using Mat3 = glm::mat3;
using Mat4 = glm::mat4;

inline constexpr float kDeg2Rad = 0.017453292519943295f;
inline constexpr float kRad2Deg = 57.29577951308232f;

// RGBA, each channel 0..1.
struct Color {
    float r = 0, g = 0, b = 0, a = 1;

    constexpr Color() = default;
    constexpr Color(float red, float green, float blue, float alpha = 1)
        : r(red), g(green), b(blue), a(alpha) {}

    // "white", "black", "red", "green", "blue", "yellow", "cyan", "magenta", "gray"/"grey",
    // "clear".
    static std::optional<Color> FromName(std::string_view name);

    bool operator==(const Color&) const = default;
};

// Rotation from Euler angles in degrees, applied about z, then x, then y (so yaw is outermost).
Quat Euler(Vec3 degrees);
Quat Euler(float x, float y, float z);
// The inverse of Euler(): each angle in [0, 360).
Vec3 EulerAngles(const Quat& rotation);
// Rotation whose forward (+z) is `forward` and whose up is as close to `up` as possible.
Quat LookRotation(Vec3 forward, Vec3 up = Vec3(0, 1, 0));

inline float Clamp(float v, float lo, float hi) {
    return v < lo ? lo : (v > hi ? hi : v);
}
inline int Clamp(int v, int lo, int hi) {
    return v < lo ? lo : (v > hi ? hi : v);
}
inline float Clamp01(float v) {
    return Clamp(v, 0.0f, 1.0f);
}
// t is clamped to [0, 1].
inline float Lerp(float a, float b, float t) {
    return a + (b - a) * Clamp01(t);
}
inline Vec3 Lerp(Vec3 a, Vec3 b, float t) {
    return a + (b - a) * Clamp01(t);
}
inline Color Lerp(Color a, Color b, float t) {
    t = Clamp01(t);
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t,
            a.a + (b.a - a.a) * t};
}
inline float LerpUnclamped(float a, float b, float t) {
    return a + (b - a) * t;
}
bool Approximately(float a, float b);
// Whether no coordinate is infinite or NaN.
bool IsFinite(Vec3 v);

}  // namespace engine
