// The layout rectangle of a widget: anchors in the parent's rectangle, a pivot, a size delta and
// an anchored position. Rotation and scale come from the object's Transform, about the pivot.
#pragma once

#include <array>
#include <cstdint>

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/render/rect.h"

namespace engine {

class Canvas;

// Canvas units are the reference screen's (1080 wide in portrait); the root canvas maps them to
// screen pixels. Layout follows the usual rules:
//   anchor box  = parent rect spanned by anchorMin..anchorMax
//   size        = anchor box size + sizeDelta
//   pivot point = anchor box min + anchor box size * pivot + anchoredPosition (parent space)
// The pivot point is also the Transform's local position: moving the Transform moves the widget
// (and changes its anchored position), while a change of the parent's size keeps the anchored
// position, so stretched layouts follow the screen.
class RectTransform final : public Component {
public:
    RectTransform();
    ~RectTransform() override;

    Vec2 anchorMin() const { return anchorMin_; }
    Vec2 anchorMax() const { return anchorMax_; }
    Vec2 pivot() const { return pivot_; }
    Vec2 sizeDelta() const { return sizeDelta_; }
    Vec2 anchoredPosition() const;
    void SetAnchorMin(Vec2 value);
    void SetAnchorMax(Vec2 value);
    void SetPivot(Vec2 value);
    void SetSizeDelta(Vec2 value);
    void SetAnchoredPosition(Vec2 value);

    // The rectangle in this widget's own space: the pivot is the origin.
    Rect rect() const;
    // The same for a parent whose rectangle is known, after bringing the Transform into agreement
    // with the layout in it: what the widget tree uses as it walks down, so that no widget asks
    // its way up the parents for their rectangles. Not for the root canvas's own widget.
    Rect LayOutIn(const Rect& parentRect) const;
    // From this widget's own space to its root canvas's space (canvas units, origin at the
    // canvas centre). Objects between the two without a RectTransform take part with their
    // Transform.
    Mat4 LocalToCanvas() const;
    // The corners (lower left, upper left, upper right, lower right) in canvas units and in
    // screen pixels.
    std::array<Vec2, 4> GetWorldCorners() const;
    std::array<Vec2, 4> GetScreenCorners() const;
    // A screen point in this widget's own space; false when the widget is degenerate (zero
    // scale) or outside any canvas.
    bool ScreenPointToLocal(Vec2 screenPoint, Vec2& local) const;
    bool ContainsScreenPoint(Vec2 screenPoint) const;

    // The outermost canvas above (or on) this object, or nullptr.
    Canvas* rootCanvas() const;

    static void RegisterType();

private:
    // Brings the Transform's local position and anchoredPosition_ into agreement; see above.
    void Sync() const;
    void SyncTo(Vec2 reference) const;
    // Where the anchored position is measured from, in the parent's space.
    Vec2 AnchorReference(const Rect& parentRect) const;
    Rect RectIn(const Rect& parentRect) const;

    // The parent's layout rectangle and this widget's own, as last worked out, with what they
    // were worked out from: the widget parts' change count, this Transform's version (which a
    // move of any ancestor and a new parent change too) and the screen size. Asked again with
    // all three where they were, no parent is asked for its rectangle.
    struct Layout {
        Rect parent;
        Rect own;
        std::uint64_t parts = 0;
        std::uint64_t transform = 0;
        Vec2 screen{0.0f, 0.0f};
        bool known = false;
    };
    const Layout& CurrentLayout() const;
    void Remember(const Rect& parent, const Rect& own) const;

    Vec2 anchorMin_{0.5f, 0.5f};
    Vec2 anchorMax_{0.5f, 0.5f};
    Vec2 pivot_{0.5f, 0.5f};
    Vec2 sizeDelta_{100.0f, 100.0f};
    mutable Vec2 anchoredPosition_{0.0f, 0.0f};  // follows moves of the Transform
    mutable Vec2 written_{0.0f, 0.0f};  // the local position this component last set or saw
    mutable bool synced_ = false;
    mutable Layout layout_;
};

namespace widgets {
// The rectangle, in the object's own space, that the children of `object` lay themselves out in.
Rect ChildLayoutRect(const SceneObject& object);
// The Transform's local matrix (position, rotation, scale), after RectTransform agreement.
Mat4 LocalMatrix(const SceneObject& object);
// The point of a widget's plane (z = 0) that `m` takes to `target` (x, y); false when the
// widget is degenerate (zero scale, seen edge-on).
bool UnprojectToPlane(const Mat4& m, Vec2 target, Vec2& local);
}  // namespace widgets

}  // namespace engine
