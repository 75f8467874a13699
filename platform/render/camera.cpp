/*
 * Converts points between world, viewport and screen space and gathers what a renderer needs of a
 * camera. World and viewport convert through the unscaled pose and half the field of view,
 * viewport and screen through pixelRect, and the screen-to-world and ray methods chain the two.
 * Nothing is cached: the transform, fields and screen size are read afresh, so a change shows in
 * the next call. Enabled cameras stand in a shared list that main() searches in order.
 */
#include "platform/render/camera.h"

#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/core/scene_object.h"
#include "platform/core/transform.h"
#include "platform/render/detail/drawables.h"

namespace engine {

namespace {
// The camera's world pose without scale: a scaled camera object still sees undistorted.
Mat4 Pose(const Transform& transform) {
    return glm::translate(Mat4(1.0f), transform.position()) * glm::mat4_cast(transform.rotation());
}

// Our world is left-handed (x right, y up, z ahead); GL's camera space looks down -z.
const Mat4 kFlipZ = glm::scale(Mat4(1.0f), Vec3(1.0f, 1.0f, -1.0f));

float TanHalfFov(float fieldOfView) {
    return std::tan(glm::radians(fieldOfView) / 2.0f);
}
}  // namespace

void Camera::OnEnable() {
    detail::Drawables<Camera>::Add(this);
}
void Camera::OnDisable() {
    detail::Drawables<Camera>::Remove(this);
}

Camera* Camera::main() {
    for (Camera* camera : detail::Drawables<Camera>::list()) {
        if (camera->CompareTag("MainCamera")) {
            return camera;
        }
    }
    return nullptr;
}

Rect Camera::pixelRect() const {
    const Vec2 screen = Screen::size();
    return {rect.x * screen.x, rect.y * screen.y, rect.width * screen.x, rect.height * screen.y};
}

float Camera::aspect() const {
    const Rect pixels = pixelRect();
    // A rect of {0.5, 0, 0.5, 1} on a 1920 by 1080 screen covers 960 by 1080 pixels, an aspect of
    // about 0.89; a rectangle without height gives 1 instead of dividing by zero.
    return pixels.height > 0 ? pixels.width / pixels.height : 1.0f;
}

Mat4 Camera::worldToCameraMatrix() const {
    // The inverse pose puts a point 5 units ahead at z = 5; the flip, applied last, makes that -5,
    // as the GL projection expects.
    return kFlipZ * glm::inverse(Pose(transform()));
}

Mat4 Camera::projectionMatrix() const {
    return glm::perspective(glm::radians(fieldOfView), aspect(), nearClipPlane, farClipPlane);
}

Vec3 Camera::ScreenToViewportPoint(Vec3 screenPoint) const {
    const Rect pixels = pixelRect();
    return {(screenPoint.x - pixels.x) / pixels.width, (screenPoint.y - pixels.y) / pixels.height,
            screenPoint.z};
}

Vec3 Camera::ViewportToScreenPoint(Vec3 viewportPoint) const {
    const Rect pixels = pixelRect();
    return {pixels.x + viewportPoint.x * pixels.width, pixels.y + viewportPoint.y * pixels.height,
            viewportPoint.z};
}

// Worked in the camera's own frame rather than through the inverse projection, so that points far
// away or on the near plane keep their precision.
Vec3 Camera::ViewportToWorldPoint(Vec3 viewportPoint) const {
    const float tanHalf = TanHalfFov(fieldOfView);
    const float distance = viewportPoint.z;
    // Maps 0..1 to -1..1, then scales by half the view's extent at this distance. At 60 degrees,
    // aspect 16:9 and distance 10, viewport (1, 0.5) gives x = 0.577 * 1.778 * 10, about 10.26,
    // and y = 0.
    const Vec3 local{(viewportPoint.x * 2 - 1) * tanHalf * aspect() * distance,
                     (viewportPoint.y * 2 - 1) * tanHalf * distance, distance};
    return Vec3(Pose(transform()) * Vec4(local, 1.0f));
}

Vec3 Camera::WorldToViewportPoint(Vec3 worldPoint) const {
    const Vec3 local = Vec3(glm::inverse(Pose(transform())) * Vec4(worldPoint, 1.0f));
    const float tanHalf = TanHalfFov(fieldOfView);
    if (local.z == 0.0f) {
        return {0.5f, 0.5f, 0.0f};  // in the camera's own plane: no direction to project along
    }
    // A point behind the camera divides by a negative z and comes out mirrored about the centre,
    // so callers must look at the sign of z.
    return {(local.x / (local.z * tanHalf * aspect()) + 1) / 2,
            (local.y / (local.z * tanHalf) + 1) / 2, local.z};
}

Ray Camera::ViewportPointToRay(Vec3 viewportPoint) const {
    const Vec3 nearPoint = ViewportToWorldPoint({viewportPoint.x, viewportPoint.y, nearClipPlane});
    // One unit deeper on the same line of sight, so the points differ even with a near plane at 0
    // and the direction can be normalized.
    const Vec3 farPoint =
        ViewportToWorldPoint({viewportPoint.x, viewportPoint.y, nearClipPlane + 1.0f});
    return {nearPoint, glm::normalize(farPoint - nearPoint)};
}

Ray Camera::ScreenPointToRay(Vec3 screenPoint) const {
    return ViewportPointToRay(ScreenToViewportPoint(screenPoint));
}

Vec3 Camera::WorldToScreenPoint(Vec3 worldPoint) const {
    return ViewportToScreenPoint(WorldToViewportPoint(worldPoint));
}

Vec3 Camera::ScreenToWorldPoint(Vec3 screenPoint) const {
    return ViewportToWorldPoint(ScreenToViewportPoint(screenPoint));
}

CameraView Camera::view() const {
    CameraView view;
    view.view = worldToCameraMatrix();
    view.projection = projectionMatrix();
    view.position = transform().position();
    view.viewport = pixelRect();
    view.clear = clearFlags;
    view.background = backgroundColor;
    view.depth = depth;
    return view;
}

}  // namespace engine
