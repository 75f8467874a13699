/*
 * Makes overlay items in a single call and manages the lists of a frame. Polylines share one point
 * array, and each line item holds an index range into it, not a pointer, so the range stays right
 * when the array grows.
 */
#include "platform/render/render_frame.h"

#include <utility>

namespace engine {

OverlayItem OverlayItem::Quad(const Rect& rect, Color color, std::string sprite) {
    OverlayItem item;
    item.kind = Kind::Quad;
    item.rect = rect;
    item.color = color;
    item.sprite = std::move(sprite);
    return item;
}

OverlayItem OverlayItem::Text(std::string text, const Rect& rect, float fontSize, Color color,
                              HorizontalAlign horizontal, VerticalAlign vertical) {
    OverlayItem item;
    item.kind = Kind::Text;
    item.rect = rect;
    item.color = color;
    item.text = std::move(text);
    item.fontSize = fontSize;
    item.horizontal = horizontal;
    item.vertical = vertical;
    return item;
}

void RenderFrame::Clear() {
    cameras.clear();
    meshes.clear();
    shadows.clear();
    lines.clear();
    linePoints.clear();
    overlay.clear();
}

// The reference points into lines, so another AddLine or a Clear can invalidate it: style the item
// first.
LineItem& RenderFrame::AddLine(const Vec3* points, std::uint32_t count) {
    LineItem& item = lines.emplace_back();
    // Taken before the insert: with 5 points stored, a line of 3 gets first 5 and covers points 5
    // to 7.
    item.first = std::uint32_t(linePoints.size());
    item.count = count;
    linePoints.insert(linePoints.end(), points, points + count);
    return item;
}

}  // namespace engine
