// Virtualized scrolling lists on the widgets' scroll rect: any number of rows, but only as many
// item views as fit in the viewport plus two. A view whose row scrolls out at one end is moved to
// the other end and refilled for the row that scrolls in; views are never created after the pool.
//
// A list sits on a ScrollRect whose content is anchored at the list's start (the top for the
// vertical list, the left for the horizontal one). Row i is placed at the anchored position
// (0, -size * i) in the content (vertical) or (size * i, 0) (horizontal), so the item template is
// anchored the same way.
#pragma once

#include <list>

#include "platform/core/component.h"
#include "platform/core/ref.h"
#include "platform/widgets/rect_transform.h"
#include "platform/widgets/scroll_rect.h"

namespace Corvane {

// The base of an item view. A derived class fills the view for a row.
class OptimizedScrollItem : public engine::Behaviour {
public:
    // The view's own rectangle, as the lists read it.
    engine::RectTransform* LayoutRect() const { return layoutRect.get(); }

    // Called each time the view is shown for row `index` (zero-based), after it has been placed and
    // activated.
    virtual void OnVisible(int index) { (void)index; }

    static void RegisterType();

protected:
    // Set in the scene, on the item template.
    engine::Ref<engine::RectTransform> layoutRect;
};

// What the vertical and the horizontal list share: the pool, the row range shown, and the
// recycling. Only the axis differs.
class OptimizedScrollView : public engine::Behaviour {
public:
    // Set in the scene: the scroll area, and the template whose size gives the row size. The
    // template may be the content's first child, which then serves as the first item view.
    engine::Ref<engine::ScrollRect> scroll;
    engine::Ref<OptimizedScrollItem> itemTemplate;

    int itemCount() const { return _nItems; }
    // The row size: the template's size along the list, once Init has measured it.
    float itemSize() const { return _itemSize; }

    static void RegisterType();

protected:
    enum class Axis { Vertical, Horizontal };
    explicit OptimizedScrollView(Axis axis) : axis_(axis) {}

    // Sets the list up for `itemCount` rows and shows it from the start. The derived class calls it
    // once the viewport has its size. Throws std::invalid_argument for a template of no size along
    // the axis (the pool would have no bound), and MissingReferenceError for an unset reference.
    void Init(int itemCount);
    // Has every change of the scroll position run OnScrolled; each call adds one more listener.
    void ListenToScroll();
    void OnScrolled();

    virtual float ViewportSize() const = 0;
    engine::RectTransform& Content() const;

private:
    using Node = std::list<engine::Ref<OptimizedScrollItem>>::iterator;

    void Refresh();
    void SetItemCount(int itemCount);
    void MakePool();
    void Shift(int oldFirst, int oldLast, int newFirst, int newLast);
    void LayOutAfresh(int oldFirst, int oldLast, int newFirst, int newLast);
    // An item view's place along the axis, read and set.
    float Along(const OptimizedScrollItem& item) const;
    void ShowAt(const OptimizedScrollItem& item, float pos) const;
    void ShowItem(OptimizedScrollItem& item, float pos, int index) const;
    static void Hide(OptimizedScrollItem& item);
    OptimizedScrollItem& ItemAt(Node node) const;
    // The step from one row to the next along the axis: down for the vertical list.
    float Step() const { return axis_ == Axis::Vertical ? -_itemSize : _itemSize; }
    float TemplateSize() const;

    Axis axis_;
    float _itemSize = 0;
    int _nItems = 0;
    float _viewportSize = 0;
    int _iFirst = 0;
    int _iLast = 0;
    // The pool in display order: the head shows _iFirst, the nodes up to _last the rows after it,
    // the nodes after _last are spare. _last is _items.end() for none.
    std::list<engine::Ref<OptimizedScrollItem>> _items;
    Node _last = _items.end();
    int _maxVisible = 0;
};

// The vertical list: rows from the top down; the content's anchored y grows as it scrolls down.
class OptimizedScrollViewY : public OptimizedScrollView {
public:
    OptimizedScrollViewY() : OptimizedScrollView(Axis::Vertical) {}

    // Scrolls so that row `index` is at the top of the viewport. The index is not clamped: the
    // scroll area's own bounds handling brings the content back, and that arrives as a scroll.
    void MoveTo(int index);

    static void RegisterType();

protected:
    // Each call adds one more listener to the scroll area.
    void Init(int itemCount);
    float ViewportSize() const override;
};

// The horizontal list: columns from the left; the content's anchored x falls as it scrolls right.
class OptimizedScrollViewX : public OptimizedScrollView {
public:
    OptimizedScrollViewX() : OptimizedScrollView(Axis::Horizontal) {}

    // Set in the scene: the rectangle whose width is the viewport's.
    engine::Ref<engine::RectTransform> viewport;

    // Listens to the scroll area once, before the first frame. A derived class that overrides
    // Start calls this one first.
    void Start() override;

    static void RegisterType();

protected:
    float ViewportSize() const override;
};

}  // namespace Corvane
