// Conversions between the engine's math types and Bullet's; the only place where the two meet.
#pragma once

#include <LinearMath/btTransform.h>

#include "platform/core/math.h"
#include "platform/physics/backend.h"

namespace engine::physics::bullet {

inline btVector3 ToBt(Vec3 v) {
    return {v.x, v.y, v.z};
}
// Bullet's quaternion constructor takes w last, whereas the engine's Quat in FromBt below takes it
// first; swapping the order still compiles but yields a different rotation.
inline btQuaternion ToBt(Quat q) {
    return {q.x, q.y, q.z, q.w};
}
inline btTransform ToBt(const Pose& pose) {
    return btTransform(ToBt(pose.rotation), ToBt(pose.position));
}

// The casts are needed because btScalar becomes double when Bullet is built with
// BT_USE_DOUBLE_PRECISION, and braces reject the narrowing.
inline Vec3 FromBt(const btVector3& v) {
    return {static_cast<float>(v.x()), static_cast<float>(v.y()), static_cast<float>(v.z())};
}
inline Quat FromBt(const btQuaternion& q) {
    return Quat(static_cast<float>(q.w()), static_cast<float>(q.x()), static_cast<float>(q.y()),
                static_cast<float>(q.z()));
}
inline Pose FromBt(const btTransform& t) {
    return {FromBt(t.getOrigin()), FromBt(t.getRotation())};
}

}  // namespace engine::physics::bullet
