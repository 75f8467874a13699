// The canvases' trees laid out once and kept: what shows, where, and how it draws, rebuilt only
// when something in a tree has changed since the last build.
#pragma once

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "platform/core/math.h"
#include "platform/core/ref.h"
#include "platform/render/rect.h"
#include "platform/render/render_frame.h"
#include "platform/widgets/detail/parts.h"

namespace engine {
class Component;
class Graphic;
class SceneObject;
class Transform;
}  // namespace engine

namespace engine::widgets::detail {

// A graphic that shows, with what the tree above it does to it.
struct VisibleGraphic {
    Graphic* graphic;
    PartKind kind;  // Image or Text
    Mat4 toScreen;  // the graphic's own space to screen pixels
    Rect rect;      // its rectangle in its own space
    float alpha;    // of the canvas groups above it
    bool blocksRaycasts;
    std::optional<Rect> clip;  // screen pixels, of the masks above it
};

// The cache is good while three things stand still: the widget parts' change count (every
// setter, every part added, removed, enabled or disabled), the screen size, and each transform
// the last build walked through (its version, and for those it went below, its list of
// children, which catches objects moved in, out or into another order). A frame that changed
// none of them reuses the last build.
class WidgetTree {
public:
    // Back to front: root canvases by sort order, each tree in depth-first order.
    const std::vector<VisibleGraphic>& Visible();
    // The same as the renderer draws it.
    const std::vector<OverlayItem>& DrawItems();
    // How many times the trees have been laid out.
    std::uint64_t builds() const { return builds_; }

private:
    // The state that flows down a tree.
    struct Flow {
        Mat4 toScreen;
        float alpha;
        bool blocksRaycasts;
        std::optional<Rect> clip;
    };
    // A transform the build walked through, as it found it.
    struct Node {
        Ref<const Transform> transform;
        std::uint64_t version;
        bool walkedBelow;  // false for an inactive object and a disabled nested canvas
        std::uint32_t firstChild;
        std::uint32_t childCount;
    };

    bool UpToDate() const;
    void Build();
    void VisitRoot(const SceneObject& root, const Mat4& canvasToScreen);
    // Lays out `object` in its parent's layout rectangle, and walks below it unless it is hidden.
    void Visit(const SceneObject& object, const Flow& parentFlow, const Rect& parentLayout);
    // What the object's widget parts do to the flow and what it shows, then its children.
    void VisitParts(const SceneObject& object, Flow flow, const Rect& ownRect,
                    const Rect& childLayout, std::size_t node);
    std::size_t AddNode(const SceneObject& object);
    void ScanParts(const SceneObject& object);
    void BuildDrawItems();

    bool built_ = false;
    std::uint64_t builtVersion_ = 0;
    Vec2 builtScreen_{0.0f, 0.0f};
    std::uint64_t builds_ = 0;
    std::vector<Node> nodes_;
    std::vector<const Transform*> children_;  // compared, never followed
    std::vector<VisibleGraphic> visible_;
    bool drawItemsBuilt_ = false;
    std::vector<OverlayItem> drawItems_;
    // The parts of the object being visited, in component order.
    std::vector<std::pair<Component*, PartKind>> parts_;
};

}  // namespace engine::widgets::detail
