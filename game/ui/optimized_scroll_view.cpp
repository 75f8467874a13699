#include "game/ui/optimized_scroll_view.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>

#include "platform/core/reflection.h"
#include "platform/core/scene_object.h"
#include "platform/core/transform.h"
#include "platform/core/world.h"

#include "game/frame/required.h"

namespace Corvane {

namespace {

// Toward zero, as the row arithmetic wants it; a position beyond the range of rows saturates
// instead of overflowing.
int Truncate(double value) {
    if (std::isnan(value))
        return 0;
    constexpr double kLowest = std::numeric_limits<int>::min();
    constexpr double kHighest = std::numeric_limits<int>::max();
    return static_cast<int>(std::clamp(std::trunc(value), kLowest, kHighest));
}

// To the nearest whole number, a half to the even neighbour, whatever the rounding mode.
int RoundHalfEven(double value) {
    const double below = std::floor(value);
    const double rest = value - below;
    double rounded = below;
    if (rest > 0.5 || (rest == 0.5 && std::fmod(below, 2.0) != 0.0))
        rounded = below + 1.0;
    return Truncate(rounded);
}

engine::RectTransform& RectOf(const OptimizedScrollItem& item) {
    engine::RectTransform* rect = item.LayoutRect();
    if (rect == nullptr)
        throw MissingReferenceError("OptimizedScrollItem on '" + item.object().name() + "'",
                                    "layoutRect");
    return *rect;
}

}  // namespace

void OptimizedScrollItem::RegisterType() {
    engine::TypeRegistry::Register<OptimizedScrollItem>("OptimizedScrollItem")
        .Field("layoutRect", &OptimizedScrollItem::layoutRect);
}

engine::RectTransform& OptimizedScrollView::Content() const {
    return Required(Required(scroll, "OptimizedScrollView", "scroll").content, "ScrollRect",
                    "content");
}

float OptimizedScrollView::TemplateSize() const {
    const engine::Vec2 size =
        RectOf(Required(itemTemplate, "OptimizedScrollView", "itemTemplate")).sizeDelta();
    return axis_ == Axis::Vertical ? size.y : size.x;
}

void OptimizedScrollView::ListenToScroll() {
    Required(scroll, "OptimizedScrollView", "scroll")
        .onValueChanged.AddListener([self = engine::Ref<OptimizedScrollView>(this)](engine::Vec2) {
            if (OptimizedScrollView* view = self.get())
                view->OnScrolled();
        });
}

void OptimizedScrollView::Init(int itemCount) {
    _viewportSize = ViewportSize();
    _itemSize = TemplateSize();
    // Without a size along the list the pool would have no bound.
    if (!(_itemSize > 0.0f))
        throw std::invalid_argument(
            object().name() + ": the item template '" + itemTemplate->object().name() +
            "' has no size along the list (" + std::to_string(_itemSize) + ")");
    MakePool();
    _last = _items.end();
    _maxVisible = Truncate(std::floor(_viewportSize / _itemSize)) + 1;
    SetItemCount(itemCount);
    Refresh();
}

void OptimizedScrollView::MakePool() {
    _items.clear();
    const int pool = RoundHalfEven(_viewportSize / _itemSize) + 2;
    engine::Transform& content = Content().transform();
    const engine::SceneObject& original =
        Required(itemTemplate, "OptimizedScrollView", "itemTemplate").object();
    while (content.childCount() < static_cast<std::size_t>(pool))
        engine::World::Current().Instantiate(original, &content);
    for (int k = 0; k < pool; ++k) {
        engine::SceneObject& child = content.GetChild(static_cast<std::size_t>(k))->object();
        auto* item = child.GetComponent<OptimizedScrollItem>();
        if (item == nullptr)
            throw std::logic_error(object().name() + ": child " + std::to_string(k) + " '" +
                                   child.name() + "' of the list's content is not an item view");
        ShowAt(*item, Step() * static_cast<float>(k));
        child.SetActive(false);
        _items.emplace_back(item);
    }
}

void OptimizedScrollView::SetItemCount(int itemCount) {
    _nItems = itemCount;
    const float length = _itemSize * static_cast<float>(itemCount);
    Content().SetSizeDelta(axis_ == Axis::Vertical ? engine::Vec2{0.0f, length}
                                                   : engine::Vec2{length, 0.0f});
}

void OptimizedScrollView::Refresh() {
    // Out of any reach of the rows that the next step shows: it lays them out afresh.
    _iFirst = 3 * _maxVisible;
    _iLast = 3 * _maxVisible;
    Content().SetAnchoredPosition({0.0f, 0.0f});
    OnScrolled();
}

void OptimizedScrollView::OnScrolled() {
    if (_nItems < 1)
        return;
    const engine::Vec2 at = Content().anchoredPosition();
    // How far the content has moved along the list: up for the vertical one, left for the other.
    const double offset = axis_ == Axis::Vertical ? at.y : -at.x;
    const int first = Truncate(offset / _itemSize);
    const int last = Truncate((offset + _viewportSize) / _itemSize);
    if (first == _iFirst && last == _iLast)
        return;
    const int newFirst = std::clamp(first, 0, _nItems - 1);
    const int newLast = std::clamp(last, 0, _nItems - 1);
    const int oldFirst = _iFirst;
    const int oldLast = _iLast;
    _iFirst = newFirst;
    _iLast = newLast;
    // A shift recycles the rows that the old and the new range do not share, so it needs them to
    // share one: from a single clamped row (the content pulled far past an end) a jump to rows
    // beyond it would otherwise move the one shown view to the spare end and show nothing.
    const bool overlap = newFirst <= oldLast && newLast >= oldFirst;
    if (newFirst - oldFirst < _maxVisible && oldLast - newLast < _maxVisible && overlap)
        Shift(oldFirst, oldLast, newFirst, newLast);
    else
        LayOutAfresh(oldFirst, oldLast, newFirst, newLast);
}

void OptimizedScrollView::Shift(int oldFirst, int oldLast, int newFirst, int newLast) {
    const Node none = _items.end();
    for (int gone = newFirst - oldFirst; gone > 0; --gone) {
        const Node head = _items.begin();
        _items.splice(_items.end(), _items, head);
        Hide(ItemAt(head));
    }
    for (int gone = oldLast - newLast; gone > 0 && _last != none; --gone) {
        Hide(ItemAt(_last));
        _last = _last == _items.begin() ? none : std::prev(_last);
    }
    if (_last != none) {
        float pos = Along(ItemAt(_last));
        for (int row = oldLast + 1; row <= newLast; ++row) {
            const Node next = std::next(_last);
            if (next == none)
                break;
            _last = next;
            pos += Step();
            ShowItem(ItemAt(_last), pos, row);
        }
    }
    float pos = Along(ItemAt(_items.begin()));
    for (int row = oldFirst - 1; row >= newFirst; --row) {
        _items.splice(_items.begin(), _items, std::prev(_items.end()));
        pos -= Step();
        ShowItem(ItemAt(_items.begin()), pos, row);
    }
}

void OptimizedScrollView::LayOutAfresh(int oldFirst, int oldLast, int newFirst, int newLast) {
    if (oldFirst <= oldLast) {
        int shown = oldLast - oldFirst + 1;
        for (Node node = _items.begin(); node != _items.end() && shown > 0; ++node, --shown)
            Hide(ItemAt(node));
    }
    // _last ends on the last view shown, also when the rows take every view of the pool (the
    // viewport straddling as many rows as there are views): left as none then, the next shift
    // could add no row at the far end.
    _last = _items.end();
    float pos = Step() * static_cast<float>(newFirst);
    Node node = _items.begin();
    for (int row = newFirst; row <= newLast && node != _items.end(); ++row, ++node) {
        ShowItem(ItemAt(node), pos, row);
        pos += Step();
        _last = node;
    }
}

float OptimizedScrollView::Along(const OptimizedScrollItem& item) const {
    const engine::Vec2 at = RectOf(item).anchoredPosition();
    return axis_ == Axis::Vertical ? at.y : at.x;
}

void OptimizedScrollView::ShowAt(const OptimizedScrollItem& item, float pos) const {
    RectOf(item).SetAnchoredPosition(axis_ == Axis::Vertical ? engine::Vec2{0.0f, pos}
                                                             : engine::Vec2{pos, 0.0f});
}

void OptimizedScrollView::ShowItem(OptimizedScrollItem& item, float pos, int index) const {
    ShowAt(item, pos);
    item.object().SetActive(true);
    item.OnVisible(index);
}

void OptimizedScrollView::Hide(OptimizedScrollItem& item) {
    item.object().SetActive(false);
}

OptimizedScrollItem& OptimizedScrollView::ItemAt(Node node) const {
    OptimizedScrollItem* item = node->get();
    if (item == nullptr)
        throw std::logic_error(object().name() + ": an item view of the list was destroyed");
    return *item;
}

void OptimizedScrollView::RegisterType() {
    engine::TypeRegistry::Register<OptimizedScrollView>("OptimizedScrollView")
        .Field("scroll", &OptimizedScrollView::scroll)
        .Field("itemTemplate", &OptimizedScrollView::itemTemplate);
}

void OptimizedScrollViewY::Init(int itemCount) {
    ListenToScroll();
    OptimizedScrollView::Init(itemCount);
}

float OptimizedScrollViewY::ViewportSize() const {
    engine::RectTransform* view = Required(scroll, "OptimizedScrollViewY", "scroll").viewRect();
    if (view == nullptr)
        throw MissingReferenceError("ScrollRect", "viewport");
    return view->rect().height;
}

void OptimizedScrollViewY::MoveTo(int index) {
    engine::RectTransform& content = Content();
    content.SetAnchoredPosition(
        {content.anchoredPosition().x, itemSize() * static_cast<float>(index)});
    OnScrolled();
}

void OptimizedScrollViewY::RegisterType() {
    engine::TypeRegistry::Register<OptimizedScrollViewY>("OptimizedScrollViewY")
        .Base<OptimizedScrollView>();
}

void OptimizedScrollViewX::Start() {
    ListenToScroll();
}

float OptimizedScrollViewX::ViewportSize() const {
    return Required(viewport, "OptimizedScrollViewX", "viewport").rect().width;
}

void OptimizedScrollViewX::RegisterType() {
    engine::TypeRegistry::Register<OptimizedScrollViewX>("OptimizedScrollViewX")
        .Base<OptimizedScrollView>()
        .Field("viewport", &OptimizedScrollViewX::viewport);
}

}  // namespace Corvane
