// A screen-space canvas: the root of a widget tree. It maps the reference resolution onto the
// screen, orders itself against other canvases and, while disabled, hides and silences its tree.
#pragma once

#include <vector>

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/render/rect.h"

namespace engine {

class Canvas final : public Behaviour {
public:
    static constexpr Vec2 kReferenceResolution{1080.0f, 1920.0f};

    Canvas();
    ~Canvas() override;

    // Higher orders draw later, over lower ones, and take the pointer first. Only the order of a
    // root canvas counts; nested canvases draw in place.
    int sortOrder() const { return sortOrder_; }
    void SetSortOrder(int order);
    Vec2 referenceResolution() const { return referenceResolution_; }
    void SetReferenceResolution(Vec2 resolution);
    // 0 scales with the width, 1 with the height, between the two a blend (in log space).
    float matchWidthOrHeight() const { return matchWidthOrHeight_; }
    void SetMatchWidthOrHeight(float match);

    // The screen area the canvas covers, in pixels (the whole screen).
    Rect pixelRect() const;
    // Screen pixels per canvas unit.
    float scaleFactor() const;
    // The canvas's own rectangle in canvas units, centred on its origin.
    Rect rect() const;
    bool isRootCanvas() const;

    Vec2 CanvasToScreen(Vec2 canvasPoint) const;

    // Enabled root and nested canvases, in the order they were enabled.
    static const std::vector<Canvas*>& enabledCanvases();

    void OnEnable() override;
    void OnDisable() override;

    static void RegisterType();

private:
    int sortOrder_ = 0;
    Vec2 referenceResolution_ = kReferenceResolution;
    float matchWidthOrHeight_ = 0.0f;
};

// Multiplies the alpha of everything below it and can make that part of the tree ignore the
// pointer or its buttons.
class CanvasGroup final : public Behaviour {
public:
    CanvasGroup();
    ~CanvasGroup() override;

    float alpha() const { return alpha_; }
    void SetAlpha(float alpha);
    bool interactable() const { return interactable_; }
    void SetInteractable(bool value);
    bool blocksRaycasts() const { return blocksRaycasts_; }
    void SetBlocksRaycasts(bool value);
    // Groups above this one have no effect on its tree.
    bool ignoreParentGroups() const { return ignoreParentGroups_; }
    void SetIgnoreParentGroups(bool value);

    // Groups active and enabled, in the order they were enabled: what the tree's per-frame
    // questions look through instead of asking every object on the way up for its components.
    static const std::vector<CanvasGroup*>& enabledGroups();

    void OnEnable() override;
    void OnDisable() override;

    static void RegisterType();

private:
    float alpha_ = 1.0f;
    bool interactable_ = true;
    bool blocksRaycasts_ = true;
    bool ignoreParentGroups_ = false;
};

// Clips the widgets below it to its rectangle, for drawing and for the pointer (a scroll view's
// viewport).
class RectMask final : public Behaviour {
public:
    RectMask();
    ~RectMask() override;

    void OnEnable() override;
    void OnDisable() override;

    static void RegisterType();
};

}  // namespace engine
