/*
 * Converts between Euler angles in degrees, quaternions and look directions, and finds colours by
 * name. EulerAngles reads the matrix that Euler's multiplication order produces, so the two must
 * change together. LookRotation falls back to a usable result where its input leaves the direction
 * undefined.
 */
#include "platform/core/math.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace engine {

std::optional<Color> Color::FromName(std::string_view name) {
    struct Named {
        std::string_view name;
        Color color;
    };
    static constexpr Named kNamed[] = {
        {"white", {1, 1, 1, 1}},         {"black", {0, 0, 0, 1}},
        {"red", {1, 0, 0, 1}},           {"green", {0, 1, 0, 1}},
        {"blue", {0, 0, 1, 1}},          {"yellow", {1, 0.92f, 0.016f, 1}},
        {"cyan", {0, 1, 1, 1}},          {"magenta", {1, 0, 1, 1}},
        {"gray", {0.5f, 0.5f, 0.5f, 1}}, {"grey", {0.5f, 0.5f, 0.5f, 1}},
        {"clear", {0, 0, 0, 0}},
    };
    for (const auto& entry : kNamed) {
        if (entry.name == name) {
            return entry.color;
        }
    }
    return std::nullopt;
}

Quat Euler(Vec3 degrees) {
    const Quat qx = glm::angleAxis(degrees.x * kDeg2Rad, Vec3(1, 0, 0));
    const Quat qy = glm::angleAxis(degrees.y * kDeg2Rad, Vec3(0, 1, 0));
    const Quat qz = glm::angleAxis(degrees.z * kDeg2Rad, Vec3(0, 0, 1));
    return qy * qx * qz;
}

Quat Euler(float x, float y, float z) {
    return Euler(Vec3(x, y, z));
}

namespace {
float Wrap360(float degrees) {
    // fmod keeps the sign of its input: -30 stays -30 here and becomes 330 below.
    float d = std::fmod(degrees, 360.0f);
    if (d < 0) {
        d += 360.0f;
    }
    // fmod can leave 360 - tiny, which reads better as 0.
    if (d >= 360.0f - 1e-4f) {
        d = 0;
    }
    return d;
}
}  // namespace

Vec3 EulerAngles(const Quat& rotation) {
    // R = Ry * Rx * Rz; m[col][row].
    const Mat3 m = glm::mat3_cast(glm::normalize(rotation));
    // Rounding can push the sine just past 1, where asin would return NaN. For Euler(-30, 0, 0)
    // this is -0.5, and x comes back as 330.
    const float sinX = Clamp(-m[2][1], -1.0f, 1.0f);
    const float x = std::asin(sinX);
    float y, z;
    if (std::abs(sinX) < 0.9999f) {
        y = std::atan2(m[2][0], m[2][2]);
        z = std::atan2(m[0][1], m[1][1]);
    } else {
        // Gimbal lock: fold the roll into the yaw.
        y = std::atan2(-m[0][2], m[0][0]);
        // Yaw and roll turn about the same axis here, so only their combination survives:
        // Euler(90, 30, 10) reads back as about (90, 20, 0).
        z = 0;
    }
    return {Wrap360(x * kRad2Deg), Wrap360(y * kRad2Deg), Wrap360(z * kRad2Deg)};
}

Quat LookRotation(Vec3 forward, Vec3 up) {
    const float length = glm::length(forward);
    if (length < 1e-6f) {
        return Quat(1, 0, 0, 0);
    }
    const Vec3 z = forward / length;
    Vec3 x = glm::cross(up, z);
    if (glm::length(x) < 1e-6f) {
        // Looking straight along `up`: any perpendicular will do.
        x = glm::cross(std::abs(z.x) < 0.9f ? Vec3(1, 0, 0) : Vec3(0, 0, 1), z);
        x = glm::cross(x, z);
    }
    x = glm::normalize(x);
    // z and x are perpendicular unit vectors, so y needs no normalising and the matrix is a pure
    // rotation.
    const Vec3 y = glm::cross(z, x);
    return glm::quat_cast(Mat3(x, y, z));
}

bool Approximately(float a, float b) {
    // The tolerance is relative above magnitude 8 (1e-4 at 100) and a fixed 8e-6 below it.
    return std::abs(b - a) < std::max(1e-6f * std::max(std::abs(a), std::abs(b)), 1e-6f * 8);
}

bool IsFinite(Vec3 v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

}  // namespace engine
