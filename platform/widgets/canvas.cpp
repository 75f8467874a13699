/*
 * Turns the screen size and a reference resolution into a canvas's scale and rectangle, and tells
 * the widget tree's cache when a canvas, group or mask changes. Setters go through Change, so an
 * equal value leaves the cache good, while constructors, destructors, OnEnable and OnDisable mark
 * the tree unconditionally. Canvases and groups also join a process-wide list of raw pointers in
 * OnEnable and leave it in OnDisable, so OnDisable has to run before such a component is
 * destroyed. Masks keep no list, as the tree's walk finds them.
 */
#include "platform/widgets/canvas.h"

#include <algorithm>
#include <cmath>

#include "platform/core/reflection.h"
#include "platform/core/scene_object.h"
#include "platform/core/transform.h"
#include "platform/input/input.h"
#include "platform/widgets/detail/parts.h"

namespace engine {
namespace {

std::vector<Canvas*>& EnabledList() {
    static std::vector<Canvas*> canvases;
    return canvases;
}

std::vector<CanvasGroup*>& EnabledGroups() {
    static std::vector<CanvasGroup*> groups;
    return groups;
}

}  // namespace

using widgets::detail::Change;
using widgets::detail::PartKind;

Canvas::Canvas() {
    widgets::detail::AddPart(*this, PartKind::Canvas);
}

// The kind is filed under this object's address, so the entry has to go before another component
// can be built in the same memory and be taken for a canvas.
Canvas::~Canvas() {
    widgets::detail::RemovePart(*this);
}

void Canvas::SetSortOrder(int order) {
    Change(sortOrder_, order);
}

void Canvas::SetReferenceResolution(Vec2 resolution) {
    if (resolution.x > 0.0f && resolution.y > 0.0f) {
        Change(referenceResolution_, resolution);
    }
}

void Canvas::SetMatchWidthOrHeight(float match) {
    Change(matchWidthOrHeight_, Clamp01(match));
}

Rect Canvas::pixelRect() const {
    Vec2 size = Input::screenSize();
    return {0.0f, 0.0f, size.x, size.y};
}

// On a 2160 x 1920 screen with a 1080 x 1920 reference, byWidth is 1 and byHeight is 0, so match 0
// gives 2, match 1 gives 1 and match 0.5 gives about 1.41. An empty screen or reference gives 1,
// which keeps zero out of the logs and out of the division in rect().
float Canvas::scaleFactor() const {
    Rect pixels = pixelRect();
    if (pixels.width <= 0.0f || pixels.height <= 0.0f || referenceResolution_.x <= 0.0f ||
        referenceResolution_.y <= 0.0f) {
        return 1.0f;
    }
    float byWidth = std::log2(pixels.width / referenceResolution_.x);
    float byHeight = std::log2(pixels.height / referenceResolution_.y);
    return std::exp2(byWidth + (byHeight - byWidth) * matchWidthOrHeight_);
}

// On that same screen with match 0 the result is {-540, -480, 1080, 960}: the width stays at the
// reference and the height is whatever the screen leaves.
Rect Canvas::rect() const {
    Rect pixels = pixelRect();
    float scale = scaleFactor();
    Vec2 size = pixels.size() / scale;
    return {-size.x * 0.5f, -size.y * 0.5f, size.x, size.y};
}

// Starts at the parent, so a canvas never counts itself, and does not ask whether the canvas it
// finds is enabled.
bool Canvas::isRootCanvas() const {
    for (const Transform* t = transform().parent(); t != nullptr; t = t->parent()) {
        if (t->object().GetComponent<Canvas>() != nullptr) {
            return false;
        }
    }
    return true;
}

// The same mapping as the matrix in WidgetTree::Build. The two have to agree, or points converted
// here miss what is drawn.
Vec2 Canvas::CanvasToScreen(Vec2 canvasPoint) const {
    return pixelRect().center() + canvasPoint * scaleFactor();
}

const std::vector<Canvas*>& Canvas::enabledCanvases() {
    return EnabledList();
}

void Canvas::OnEnable() {
    EnabledList().push_back(this);
    widgets::detail::MarkTreeChanged();
}

void Canvas::OnDisable() {
    std::erase(EnabledList(), this);
    widgets::detail::MarkTreeChanged();
}

void Canvas::RegisterType() {
    TypeRegistry::Register<Canvas>("Canvas")
        .Field("sortOrder", &Canvas::sortOrder_)
        .Field("referenceResolution", &Canvas::referenceResolution_)
        .Field("matchWidthOrHeight", &Canvas::matchWidthOrHeight_)
        // So that a button in data can show or hide a canvas (a menu's close button).
        .Operation("Enable", ArgumentKind::None,
                   [](Canvas& canvas, const OperationArgument&) { canvas.SetEnabled(true); })
        .Operation("Disable", ArgumentKind::None,
                   [](Canvas& canvas, const OperationArgument&) { canvas.SetEnabled(false); });
}

CanvasGroup::CanvasGroup() {
    widgets::detail::AddPart(*this, PartKind::CanvasGroup);
}

CanvasGroup::~CanvasGroup() {
    widgets::detail::RemovePart(*this);
}

void CanvasGroup::SetAlpha(float alpha) {
    Change(alpha_, alpha);
}

void CanvasGroup::SetInteractable(bool value) {
    Change(interactable_, value);
}

void CanvasGroup::SetBlocksRaycasts(bool value) {
    Change(blocksRaycasts_, value);
}

void CanvasGroup::SetIgnoreParentGroups(bool value) {
    Change(ignoreParentGroups_, value);
}

const std::vector<CanvasGroup*>& CanvasGroup::enabledGroups() {
    return EnabledGroups();
}

void CanvasGroup::OnEnable() {
    EnabledGroups().push_back(this);
    widgets::detail::MarkTreeChanged();
}

void CanvasGroup::OnDisable() {
    std::erase(EnabledGroups(), this);
    widgets::detail::MarkTreeChanged();
}

void CanvasGroup::RegisterType() {
    TypeRegistry::Register<CanvasGroup>("CanvasGroup")
        .Field("alpha", &CanvasGroup::alpha_)
        .Field("interactable", &CanvasGroup::interactable_)
        .Field("blocksRaycasts", &CanvasGroup::blocksRaycasts_)
        .Field("ignoreParentGroups", &CanvasGroup::ignoreParentGroups_);
}

RectMask::RectMask() {
    widgets::detail::AddPart(*this, PartKind::RectMask);
}

RectMask::~RectMask() {
    widgets::detail::RemovePart(*this);
}

// The walk asks each mask whether it is active, so moving the tree's version is enough.
void RectMask::OnEnable() {
    widgets::detail::MarkTreeChanged();
}

void RectMask::OnDisable() {
    widgets::detail::MarkTreeChanged();
}

void RectMask::RegisterType() {
    TypeRegistry::Register<RectMask>("RectMask");
}

}  // namespace engine
