#pragma once

#include <span>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/math.h"

namespace engine {

// A polyline through positionCount points, drawn as a camera-facing ribbon of the given width
// (world units) and colour, solid or dotted, while enabled on an active object and holding two
// points or more. Positions are world points, or points of the object's own space when
// useWorldSpace is off.
class LineRenderer : public Behaviour {
public:
    float width = 0.1f;
    Color color{1, 1, 1, 1};
    bool dotted = false;
    bool useWorldSpace = true;

    int positionCount() const { return int(positions_.size()); }
    // Grows with points at the origin or drops points from the end; a negative count is refused
    // with a warning.
    void SetPositionCount(int count);

    // An index outside 0..positionCount-1 logs an error and changes nothing (reads give the
    // origin).
    void SetPosition(int index, Vec3 position);
    Vec3 GetPosition(int index) const;

    // Replaces every point; the count becomes points.size().
    void SetPositions(std::span<const Vec3> points);
    const std::vector<Vec3>& positions() const { return positions_; }

    // The points in world space, as they are drawn.
    void GetWorldPositions(std::vector<Vec3>& out) const;

    void OnEnable() override;
    void OnDisable() override;

private:
    friend void RegisterRenderTypes();
    std::vector<Vec3> positions_;
};

}  // namespace engine
