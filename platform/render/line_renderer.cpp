/*
 * Keeps a line's points in one vector, whose size is the position count, and lists the line among
 * the drawables while it is enabled. Points are stored as given and only GetWorldPositions applies
 * the transform, so switching useWorldSpace gives the same numbers a new meaning without
 * converting them.
 */
#include "platform/render/line_renderer.h"

#include <string>

#include "platform/core/log.h"
#include "platform/core/transform.h"
#include "platform/render/detail/drawables.h"

namespace engine {

namespace {
void IndexError(const char* operation, int index, int count) {
    Log::Error(std::string("LineRenderer.") + operation + ": index " + std::to_string(index) +
               " is outside the line's " + std::to_string(count) + " positions");
}
}  // namespace

void LineRenderer::OnEnable() {
    detail::Drawables<LineRenderer>::Add(this);
}
void LineRenderer::OnDisable() {
    detail::Drawables<LineRenderer>::Remove(this);
}

void LineRenderer::SetPositionCount(int count) {
    if (count < 0) {
        Log::Warning("LineRenderer.positionCount cannot be " + std::to_string(count) +
                     "; kept at " + std::to_string(positions_.size()));
        return;
    }
    // From 2 points to 4, points 0 and 1 stay and two at the origin follow; from 4 to 1, only
    // point 0 stays.
    positions_.resize(std::size_t(count), Vec3(0.0f));
}

void LineRenderer::SetPosition(int index, Vec3 position) {
    // Tested while still signed: cast to size_t, -1 would become a huge index.
    if (index < 0 || index >= positionCount()) {
        IndexError("SetPosition", index, positionCount());
        return;
    }
    positions_[std::size_t(index)] = position;
}

Vec3 LineRenderer::GetPosition(int index) const {
    if (index < 0 || index >= positionCount()) {
        IndexError("GetPosition", index, positionCount());
        return Vec3(0.0f);
    }
    return positions_[std::size_t(index)];
}

void LineRenderer::SetPositions(std::span<const Vec3> points) {
    positions_.assign(points.begin(), points.end());
}

void LineRenderer::GetWorldPositions(std::vector<Vec3>& out) const {
    // Clearing keeps the capacity, so a caller that passes the same vector again can avoid a new
    // allocation.
    out.clear();
    if (useWorldSpace) {
        out = positions_;
        return;
    }
    const Transform& own = transform();
    for (const Vec3& point : positions_) {
        out.push_back(own.TransformPoint(point));
    }
}

}  // namespace engine
