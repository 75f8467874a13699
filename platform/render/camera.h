#pragma once

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/render/ray.h"
#include "platform/render/render_frame.h"
#include "platform/render/screen.h"

namespace engine {

// A perspective camera looking along its object's forward axis (+z), y up, x to the right.
//
// Three spaces meet here. Screen points are reference-screen pixels (origin lower left, y up; see
// Screen), viewport points run from 0 to 1 across the camera's own rectangle, and a point's z is
// its distance in world units in front of the camera (negative behind it).
class Camera : public Behaviour {
public:
    float fieldOfView = 60.0f;  // vertical, degrees
    float nearClipPlane = 0.3f;
    float farClipPlane = 1000.0f;
    Rect rect{0, 0, 1, 1};  // the part of the screen drawn into, as fractions of it
    ClearMode clearFlags = ClearMode::Color;
    Color backgroundColor{0.19f, 0.30f, 0.47f, 1.0f};
    float depth = 0;  // cameras draw in ascending depth

    // The first camera to have become enabled on an active object tagged "MainCamera", or null.
    static Camera* main();

    // The camera's rectangle in screen pixels.
    Rect pixelRect() const;
    float aspect() const;
    // World to camera space in GL terms (looking down -z; the change of handedness is in here).
    Mat4 worldToCameraMatrix() const;
    Mat4 projectionMatrix() const;

    Ray ScreenPointToRay(Vec3 screenPoint) const;
    Ray ScreenPointToRay(Vec2 screenPoint) const {
        return ScreenPointToRay(Vec3(screenPoint, 0.0f));
    }
    Ray ViewportPointToRay(Vec3 viewportPoint) const;
    Vec3 WorldToScreenPoint(Vec3 worldPoint) const;
    Vec3 WorldToViewportPoint(Vec3 worldPoint) const;
    Vec3 ScreenToWorldPoint(Vec3 screenPoint) const;
    Vec3 ViewportToWorldPoint(Vec3 viewportPoint) const;
    Vec3 ScreenToViewportPoint(Vec3 screenPoint) const;
    Vec3 ViewportToScreenPoint(Vec3 viewportPoint) const;

    // What the renderer needs of this camera for one frame.
    CameraView view() const;

    void OnEnable() override;
    void OnDisable() override;
};

}  // namespace engine
