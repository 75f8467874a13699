/*
 * Works out a widget's rectangle from its anchors, pivot, size delta and parent rectangle, and
 * converts points between widget, canvas and screen space. ChildLayoutRect supplies the parent's
 * rectangle, asking further up the hierarchy where needed, and CurrentLayout reuses the last
 * result until the tree version, the Transform's version or the screen size differs. SyncTo keeps
 * the Transform's local position and anchoredPosition_ in step, and the setters run it both before
 * and after a change.
 */
#include "platform/widgets/rect_transform.h"

#include <cmath>

#include "platform/core/reflection.h"
#include "platform/core/scene_object.h"
#include "platform/core/transform.h"
#include "platform/input/input.h"
#include "platform/widgets/canvas.h"
#include "platform/widgets/detail/parts.h"

namespace engine {
namespace widgets {

namespace {

// A root canvas on this very object, or nullptr.
const Canvas* RootCanvasOn(const SceneObject& object) {
    const Canvas* canvas = object.GetComponent<Canvas>();
    return canvas && canvas->isRootCanvas() ? canvas : nullptr;
}

}  // namespace

Rect ChildLayoutRect(const SceneObject& object) {
    // Checked before the RectTransform, since a root canvas takes its size from the canvas and not
    // from anchors.
    if (const Canvas* canvas = RootCanvasOn(object)) {
        return canvas->rect();
    }
    if (const RectTransform* rt = object.GetComponent<RectTransform>()) {
        return rt->rect();
    }
    // A plain object passes its parent's rectangle through to its children, in its own space.
    const Transform* parent = object.transform().parent();
    if (parent == nullptr) {
        return {};
    }
    Rect r = ChildLayoutRect(parent->object());
    Vec3 local = object.transform().localPosition();
    // Shifting by the local position keeps the edges where they were: a parent edge at x = -540 is
    // at -640 for an object placed at x = 100.
    r.x -= local.x;
    r.y -= local.y;
    return r;
}

Mat4 LocalMatrix(const SceneObject& object) {
    if (const RectTransform* rt = object.GetComponent<RectTransform>()) {
        rt->anchoredPosition();  // brings the Transform up to date with the layout
    }
    return object.transform().localMatrix();
}

bool UnprojectToPlane(const Mat4& m, Vec2 target, Vec2& local) {
    // Solves the 2x2 part of the matrix by Cramer's rule; m is indexed column first. With scale 2
    // and translation (10, 0), target (30, 8) gives det = 4, d = (20, 8) and local = (10, 4).
    float det = m[0][0] * m[1][1] - m[1][0] * m[0][1];
    if (std::abs(det) < 1e-12f) {
        return false;
    }
    Vec2 d = target - Vec2(m[3][0], m[3][1]);
    local = {(d.x * m[1][1] - d.y * m[1][0]) / det, (m[0][0] * d.y - m[0][1] * d.x) / det};
    return true;
}

}  // namespace widgets

namespace {

Rect ParentRect(const SceneObject& object) {
    const Transform* parent = object.transform().parent();
    return parent ? widgets::ChildLayoutRect(parent->object()) : Rect{};
}

}  // namespace

using widgets::detail::Change;

RectTransform::RectTransform() {
    widgets::detail::AddPart(*this, widgets::detail::PartKind::RectTransform);
}

RectTransform::~RectTransform() {
    widgets::detail::RemovePart(*this);
}

// The pivot's point within the anchor box. For a parent from -540 to 540, anchors 0 and 1 and
// pivot 0.25, this gives x = -270.
Vec2 RectTransform::AnchorReference(const Rect& parent) const {
    Vec2 boxMin = parent.min() + parent.size() * anchorMin_;
    Vec2 boxMax = parent.min() + parent.size() * anchorMax_;
    return boxMin + (boxMax - boxMin) * pivot_;
}

const RectTransform::Layout& RectTransform::CurrentLayout() const {
    // All three stamps must match; a change in any one can mean a different parent rectangle.
    if (layout_.known && layout_.parts == widgets::detail::TreeVersion() &&
        layout_.transform == transform().version() && layout_.screen == Input::screenSize()) {
        return layout_;
    }
    Rect parent = ParentRect(object());
    const Canvas* canvas = object().GetComponent<Canvas>();
    Remember(parent, canvas && canvas->isRootCanvas() ? canvas->rect() : RectIn(parent));
    return layout_;
}

void RectTransform::Remember(const Rect& parent, const Rect& own) const {
    layout_ = {
        parent, own, widgets::detail::TreeVersion(), transform().version(), Input::screenSize(),
        true};
}

void RectTransform::Sync() const {
    SyncTo(AnchorReference(CurrentLayout().parent));
}

// When both sides differ, a Transform moved since the last sync wins. With reference 100 and
// anchored position 20, written_ is 120; a Transform found at 150 makes the anchored position 50.
// Before the first sync there is nothing to compare with, so the stored anchored position wins
// instead.
void RectTransform::SyncTo(Vec2 reference) const {
    Transform& t = transform();
    Vec3 local = t.localPosition();
    if (synced_ && (local.x != written_.x || local.y != written_.y)) {
        anchoredPosition_ = Vec2(local.x, local.y) - reference;
    }
    Vec2 wanted = reference + anchoredPosition_;
    if (local.x != wanted.x || local.y != wanted.y) {
        // Must be read before SetLocalPosition, which changes the version that it compares.
        bool remembered = layout_.known && layout_.transform == t.version();
        t.SetLocalPosition({wanted.x, wanted.y, local.z});
        // Its own move changes neither its parent's rectangle nor its own.
        if (remembered) {
            layout_.transform = t.version();
        }
    }
    written_ = wanted;
    synced_ = true;
}

Vec2 RectTransform::anchoredPosition() const {
    Sync();
    return anchoredPosition_;
}

void RectTransform::SetAnchoredPosition(Vec2 value) {
    // Takes in a pending Transform move first. Otherwise the second Sync would find that move and
    // overwrite the value just set.
    Sync();
    Change(anchoredPosition_, value);
    Sync();
}

// Each layout setter keeps the anchored position: first take in any move of the Transform, then
// recompute the Transform from the new layout.
void RectTransform::SetAnchorMin(Vec2 value) {
    Sync();
    Change(anchorMin_, value);
    Sync();
}
void RectTransform::SetAnchorMax(Vec2 value) {
    Sync();
    Change(anchorMax_, value);
    Sync();
}
void RectTransform::SetPivot(Vec2 value) {
    Sync();
    Change(pivot_, value);
    Sync();
}
void RectTransform::SetSizeDelta(Vec2 value) {
    Sync();
    Change(sizeDelta_, value);
    Sync();
}

// For a parent 1080 wide, anchors 0 and 1, sizeDelta -40 and pivot 0.5, the width is 1040 and x is
// -520.
Rect RectTransform::RectIn(const Rect& parent) const {
    Vec2 size = parent.size() * (anchorMax_ - anchorMin_) + sizeDelta_;
    return {-pivot_.x * size.x, -pivot_.y * size.y, size.x, size.y};
}

Rect RectTransform::rect() const {
    return CurrentLayout().own;
}

Rect RectTransform::LayOutIn(const Rect& parentRect) const {
    // SyncTo may move the Transform, so Remember comes after it and records the version that
    // results.
    SyncTo(AnchorReference(parentRect));
    Rect own = RectIn(parentRect);
    Remember(parentRect, own);
    return own;
}

Canvas* RectTransform::rootCanvas() const {
    Canvas* root = nullptr;
    for (const Transform* t = &transform(); t != nullptr; t = t->parent()) {
        if (Canvas* canvas = t->object().GetComponent<Canvas>()) {
            // No break here: the walk goes on to the top, so the last canvas found is the
            // outermost.
            root = canvas;
        }
    }
    return root;
}

Mat4 RectTransform::LocalToCanvas() const {
    Mat4 m(1.0f);
    for (const Transform* t = &transform(); t != nullptr; t = t->parent()) {
        const Canvas* canvas = t->object().GetComponent<Canvas>();
        if (canvas && canvas->isRootCanvas()) {
            // Stops before the root canvas's own matrix is applied, which leaves the result in
            // canvas space. Without a root canvas every ancestor is included.
            break;
        }
        m = widgets::LocalMatrix(t->object()) * m;
    }
    return m;
}

std::array<Vec2, 4> RectTransform::GetWorldCorners() const {
    Rect r = rect();
    Mat4 m = LocalToCanvas();
    std::array<Vec2, 4> local = {Vec2{r.x, r.y}, Vec2{r.x, r.y + r.height},
                                 Vec2{r.x + r.width, r.y + r.height}, Vec2{r.x + r.width, r.y}};
    std::array<Vec2, 4> out{};
    for (std::size_t i = 0; i < 4; ++i) {
        Vec4 p = m * Vec4(local[i], 0.0f, 1.0f);
        out[i] = {p.x, p.y};
    }
    return out;
}

std::array<Vec2, 4> RectTransform::GetScreenCorners() const {
    std::array<Vec2, 4> corners = GetWorldCorners();
    if (const Canvas* canvas = rootCanvas()) {
        for (Vec2& corner : corners) {
            corner = canvas->CanvasToScreen(corner);
        }
    }
    return corners;
}

bool RectTransform::ScreenPointToLocal(Vec2 screenPoint, Vec2& local) const {
    const Canvas* canvas = rootCanvas();
    if (canvas == nullptr || canvas->scaleFactor() <= 0.0f) {
        return false;
    }
    Rect pixels = canvas->pixelRect();
    // Canvas space has its origin at the centre of the canvas. With a pixel centre of (270, 480)
    // and scale 0.5, screen point (320, 480) becomes (100, 0).
    Vec2 canvasPoint = (screenPoint - pixels.center()) / canvas->scaleFactor();
    return widgets::UnprojectToPlane(LocalToCanvas(), canvasPoint, local);
}

bool RectTransform::ContainsScreenPoint(Vec2 screenPoint) const {
    Vec2 local;
    return ScreenPointToLocal(screenPoint, local) && rect().ContainsClosed(local);
}

void RectTransform::RegisterType() {
    // The fields bind to the members and bypass the setters, so writing one runs no Sync; the
    // Transform follows at the next one.
    TypeRegistry::Register<RectTransform>("RectTransform")
        .Field("anchorMin", &RectTransform::anchorMin_)
        .Field("anchorMax", &RectTransform::anchorMax_)
        .Field("pivot", &RectTransform::pivot_)
        .Field("sizeDelta", &RectTransform::sizeDelta_)
        .Field("anchoredPosition", &RectTransform::anchoredPosition_);
}

}  // namespace engine
