/*
 * Walks the enabled root canvases' trees once, lays out their objects and keeps a flat list of the
 * graphics that show, back to front. Both public lists first ask UpToDate, which compares the
 * change count, the screen size and the recorded transforms with the last build, and run Build
 * only on a difference. Transform, alpha, pointer blocking and clip travel down the recursion in a
 * Flow, while parts_ is one scratch buffer shared by every object visited. Draw items are derived
 * from the visible list on demand, so asking only for Visible does not pay for them. The returned
 * references show new contents after the next rebuild.
 */
#include "platform/widgets/detail/widget_tree.h"

#include <algorithm>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/core/component.h"
#include "platform/core/scene_object.h"
#include "platform/core/transform.h"
#include "platform/input/input.h"
#include "platform/widgets/canvas.h"
#include "platform/widgets/detail/parts.h"
#include "platform/widgets/graphic.h"
#include "platform/widgets/rect_transform.h"

namespace engine::widgets::detail {
namespace {

// The screen-pixel box around a widget's rectangle, for masks.
Rect ScreenBounds(const Mat4& toScreen, const Rect& r) {
    // The limits start inside out so that the first corner replaces both. All four corners are
    // needed because a rotated rectangle can have its extremes at any of them.
    Vec2 lo{1e30f, 1e30f};
    Vec2 hi{-1e30f, -1e30f};
    for (Vec2 corner : {r.min(), Vec2{r.x, r.y + r.height}, r.max(), Vec2{r.x + r.width, r.y}}) {
        Vec4 p = toScreen * Vec4(corner, 0.0f, 1.0f);
        lo = glm::min(lo, Vec2(p.x, p.y));
        hi = glm::max(hi, Vec2(p.x, p.y));
    }
    return {lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
}

Rect Intersect(const Rect& a, const Rect& b) {
    Vec2 lo = glm::max(a.min(), b.min());
    // Keeps hi from falling below lo, so boxes that do not meet give an empty clip and not a
    // negative size: 0..10 with 20..30 gives lo 20, hi 20, width 0.
    Vec2 hi = glm::max(lo, glm::min(a.max(), b.max()));
    return {lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
}

// Relies on TextAnchor counting row by row from the upper left. Value 5 gives 5 % 3 = 2, right,
// here and 5 / 3 = 1, middle, in Vertical.
HorizontalAlign Horizontal(TextAnchor anchor) {
    switch (static_cast<int>(anchor) % 3) {
        case 0:
            return HorizontalAlign::Left;
        case 1:
            return HorizontalAlign::Center;
        default:
            return HorizontalAlign::Right;
    }
}

VerticalAlign Vertical(TextAnchor anchor) {
    switch (static_cast<int>(anchor) / 3) {
        case 0:
            return VerticalAlign::Top;
        case 1:
            return VerticalAlign::Middle;
        default:
            return VerticalAlign::Bottom;
    }
}

// The cast is unchecked, so Part has to be the class that registers itself under this kind. Null
// when the object has no such part.
template <class Part>
Part* First(const std::vector<std::pair<Component*, PartKind>>& parts, PartKind kind) {
    for (const auto& [component, partKind] : parts) {
        if (partKind == kind) {
            return static_cast<Part*>(component);
        }
    }
    return nullptr;
}

}  // namespace

const std::vector<VisibleGraphic>& WidgetTree::Visible() {
    if (!UpToDate()) {
        Build();
    }
    return visible_;
}

const std::vector<OverlayItem>& WidgetTree::DrawItems() {
    if (!UpToDate()) {
        Build();
    }
    // Tested after the rebuild, because Build clears this flag.
    if (!drawItemsBuilt_) {
        BuildDrawItems();
    }
    return drawItems_;
}

bool WidgetTree::UpToDate() const {
    if (!built_ || builtVersion_ != TreeVersion() || builtScreen_ != Input::screenSize()) {
        return false;
    }
    for (const Node& node : nodes_) {
        const Transform* t = node.transform.get();
        // An empty reference means the transform is gone, and has to be caught before its version
        // is read.
        if (t == nullptr || t->version() != node.version) {
            return false;
        }
        if (node.walkedBelow) {
            const std::vector<Transform*>& children = t->children();
            const auto first = children_.begin() + node.firstChild;
            // The four-iterator form also compares lengths, so a child appended at the end is
            // noticed. Objects that were not walked below have no recorded children to compare.
            if (!std::equal(children.begin(), children.end(), first, first + node.childCount)) {
                return false;
            }
        }
    }
    return true;
}

void WidgetTree::Build() {
    // Taken before anything is read: a change made while building shows as one at the next look.
    builtVersion_ = TreeVersion();
    builtScreen_ = Input::screenSize();
    built_ = true;
    ++builds_;
    nodes_.clear();
    children_.clear();
    visible_.clear();
    drawItemsBuilt_ = false;

    std::vector<Canvas*> roots;
    for (Canvas* canvas : Canvas::enabledCanvases()) {
        if (canvas->isRootCanvas() && canvas->object().activeInHierarchy()) {
            roots.push_back(canvas);
        }
    }
    // Sorts a copy, leaving the shared list in enabling order. Being stable, it draws canvases of
    // equal order in the order they were enabled, the latest on top.
    std::stable_sort(roots.begin(), roots.end(), [](const Canvas* a, const Canvas* b) {
        return a->sortOrder() < b->sortOrder();
    });
    for (const Canvas* canvas : roots) {
        Rect pixels = canvas->pixelRect();
        float scale = canvas->scaleFactor();
        // Points are scaled first and then moved to the screen centre, since the matrix applies
        // its last factor first.
        Mat4 canvasToScreen = glm::translate(Mat4(1.0f), Vec3(pixels.center(), 0.0f));
        canvasToScreen = glm::scale(canvasToScreen, Vec3(scale, scale, 1.0f));
        VisitRoot(canvas->object(), canvasToScreen);
    }
}

// Returns an index, not a reference, because nodes_ can reallocate as the walk goes deeper. The
// child range stays empty until VisitParts fills it.
std::size_t WidgetTree::AddNode(const SceneObject& object) {
    const Transform& t = object.transform();
    nodes_.push_back({Ref<const Transform>(t), t.version(), true, 0, 0});
    return nodes_.size() - 1;
}

void WidgetTree::ScanParts(const SceneObject& object) {
    parts_.clear();
    for (Component* component : object.components()) {
        if (PartKind kind = KindOf(*component); kind != PartKind::None) {
            parts_.emplace_back(component, kind);
        }
    }
}

// The root's own local matrix is not used: canvasToScreen stands in for it. A root without a
// RectTransform gives its own graphics an empty rectangle, while its children still lay out in the
// canvas's.
void WidgetTree::VisitRoot(const SceneObject& root, const Mat4& canvasToScreen) {
    std::size_t node = AddNode(root);
    ScanParts(root);
    // The root's rectangle, and the one its children lay out in, is its (first) canvas's.
    const Canvas* canvas = First<Canvas>(parts_, PartKind::Canvas);
    if (canvas == nullptr || !canvas->isActiveAndEnabled()) {
        nodes_[node].walkedBelow = false;
        return;
    }
    Rect layout = canvas->rect();
    bool hasRect = First<RectTransform>(parts_, PartKind::RectTransform) != nullptr;
    VisitParts(root, Flow{canvasToScreen, 1.0f, true, std::nullopt}, hasRect ? layout : Rect{},
               layout, node);
}

void WidgetTree::Visit(const SceneObject& object, const Flow& parentFlow,
                       const Rect& parentLayout) {
    ScanParts(object);
    // Laid out even when hidden, so that its Transform follows its parent's rectangle as it
    // would if it were shown.
    Rect ownRect{};
    Rect childLayout = parentLayout;
    if (const auto* rt = First<RectTransform>(parts_, PartKind::RectTransform)) {
        ownRect = rt->LayOutIn(parentLayout);
        childLayout = ownRect;
    } else {
        // A plain object passes its parent's rectangle through, in its own space.
        Vec3 local = object.transform().localPosition();
        // With a parent rectangle from -50 to 50 and this object at x = 10, the same area runs
        // from -60 to 40 as seen from the object.
        childLayout.x -= local.x;
        childLayout.y -= local.y;
    }
    // Recorded after LayOutIn, which can move the transform. A version taken earlier would already
    // be out of date and force a rebuild at every look.
    std::size_t node = AddNode(object);
    const Canvas* nested = First<Canvas>(parts_, PartKind::Canvas);
    if (!object.activeInHierarchy() || (nested != nullptr && !nested->isActiveAndEnabled())) {
        nodes_[node].walkedBelow = false;
        return;
    }
    // A copy, so that what this object adds does not reach its siblings.
    Flow flow = parentFlow;
    flow.toScreen = parentFlow.toScreen * object.transform().localMatrix();
    VisitParts(object, std::move(flow), ownRect, childLayout, node);
}

// Groups, masks and graphics take separate passes so that component order does not matter: a group
// listed after an image on the same object still fades it.
void WidgetTree::VisitParts(const SceneObject& object, Flow flow, const Rect& ownRect,
                            const Rect& childLayout, std::size_t node) {
    for (const auto& [component, kind] : parts_) {
        if (kind != PartKind::CanvasGroup) {
            continue;
        }
        const auto* group = static_cast<const CanvasGroup*>(component);
        if (!group->isActiveAndEnabled()) {
            continue;
        }
        // Drops only what groups contributed; the clip from masks above stays. With 0.5 above and
        // 0.5 here the alpha is 0.25, or 0.5 when parents are ignored.
        if (group->ignoreParentGroups()) {
            flow.alpha = 1.0f;
            flow.blocksRaycasts = true;
        }
        flow.alpha *= group->alpha();
        flow.blocksRaycasts = flow.blocksRaycasts && group->blocksRaycasts();
    }
    for (const auto& [component, kind] : parts_) {
        if (kind == PartKind::RectMask && static_cast<RectMask*>(component)->isActiveAndEnabled()) {
            // The mask clips graphics on its own object too. A rotated mask clips to the upright
            // box around it.
            Rect box = ScreenBounds(flow.toScreen, ownRect);
            flow.clip = flow.clip ? Intersect(*flow.clip, box) : box;
        }
    }
    for (const auto& [component, kind] : parts_) {
        if (kind != PartKind::Image && kind != PartKind::Text) {
            continue;
        }
        auto* graphic = static_cast<Graphic*>(component);
        if (graphic->isActiveAndEnabled()) {
            visible_.push_back({graphic, kind, flow.toScreen, ownRect, flow.alpha,
                                flow.blocksRaycasts, flow.clip});
        }
    }
    // parts_ is the next object's from here on.
    const std::vector<Transform*>& children = object.transform().children();
    // The whole child list is copied before any child is visited, so each node's range in
    // children_ stays contiguous. The loop below runs over the transform's own list, so nothing
    // called during the walk may reparent these children.
    nodes_[node].firstChild = static_cast<std::uint32_t>(children_.size());
    nodes_[node].childCount = static_cast<std::uint32_t>(children.size());
    children_.insert(children_.end(), children.begin(), children.end());
    for (const Transform* child : children) {
        Visit(child->object(), flow, childLayout);
    }
}

// Makes one item per visible graphic in the same order, including those whose alpha is 0.
void WidgetTree::BuildDrawItems() {
    drawItems_.clear();
    drawItems_.reserve(visible_.size());
    for (const VisibleGraphic& v : visible_) {
        OverlayItem& item = drawItems_.emplace_back();
        item.rect = v.rect;
        item.transform = v.toScreen;
        Color c = v.graphic->color();
        Color t = v.graphic->tint();
        // Tint and group alpha multiply the colour without altering it: alphas of 0.8, 0.5 and 0.5
        // give 0.2.
        item.color = {c.r * t.r, c.g * t.g, c.b * t.b, c.a * t.a * v.alpha};
        item.clip = v.clip;
        if (v.kind == PartKind::Text) {
            const auto* text = static_cast<const Text*>(v.graphic);
            item.kind = OverlayItem::Kind::Text;
            item.text = text->text();
            item.fontSize = text->fontSize();
            item.horizontal = Horizontal(text->alignment());
            item.vertical = Vertical(text->alignment());
            item.bold = text->bold();
            item.wrap = text->wrap();
        } else {
            const auto* image = static_cast<const UiImage*>(v.graphic);
            item.kind = OverlayItem::Kind::Quad;
            item.sprite = image->sprite();
            item.preserveAspect = image->preserveAspect();
        }
    }
    drawItemsBuilt_ = true;
}

}  // namespace engine::widgets::detail
