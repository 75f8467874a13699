// What the widget tree's cache knows of its parts: the kind of each widget component, known
// without a dynamic_cast, and one count of the changes to any of them.
#pragma once

#include <cstdint>
#include <utility>

namespace engine {
class Component;
}  // namespace engine

namespace engine::widgets::detail {

enum class PartKind : std::uint8_t {
    None,
    RectTransform,
    Canvas,
    CanvasGroup,
    RectMask,
    Image,
    Text
};

// Moves on at every change to what the widget tree draws or hit-tests by, with one exception:
// transforms, whose own versions say when they move. The tree's cache is good for as long as
// this and the versions of the transforms in it stand still.
std::uint64_t TreeVersion();
void MarkTreeChanged();

// Each widget kind's constructor adds it and its destructor removes it; both count as a change,
// so that a part coming or going, active or not, is always noticed.
void AddPart(const Component& part, PartKind kind);
void RemovePart(const Component& part);
// None for a component that is no widget part (a button, a game behaviour).
PartKind KindOf(const Component& component);

// Sets a field that the tree depends on, and marks the tree when the value is new: setters
// called every frame with the same value (a button's tint) cost the cache nothing.
template <class T, class U>
void Change(T& field, U&& value) {
    if (!(field == value)) {
        field = std::forward<U>(value);
        MarkTreeChanged();
    }
}

}  // namespace engine::widgets::detail
