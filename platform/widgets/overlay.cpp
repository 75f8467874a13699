/*
 * Turns the widget tree's draw items into overlay items at the end of the frame's overlay list, in
 * the order given. Each item's single text anchor is split into a horizontal and a vertical
 * alignment on the way.
 */
#include "platform/widgets/overlay.h"

namespace engine::widgets {
namespace {

// TextAnchor runs in rows of three, so the remainder is the column: MiddleRight is 5, and 5 % 3 =
// 2 gives Right. Reordering the enum would break this.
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

// The quotient is the row: 5 / 3 = 1 gives Middle.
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

}  // namespace

void AppendOverlay(const std::vector<WidgetDrawItem>& items, RenderFrame& frame) {
    for (const WidgetDrawItem& item : items) {
        OverlayItem out;
        out.kind = item.kind == WidgetDrawItem::Kind::Text ? OverlayItem::Kind::Text
                                                           : OverlayItem::Kind::Quad;
        out.rect = item.rect;
        out.transform = item.transform;
        out.color = item.color;
        // Without a clip, out.clip keeps its default.
        if (item.clip) {
            out.clip = *item.clip;
        }
        out.sprite = item.sprite;
        out.preserveAspect = item.preserveAspect;
        out.text = item.text;
        out.fontSize = item.fontSize;
        out.horizontal = Horizontal(item.alignment);
        out.vertical = Vertical(item.alignment);
        out.bold = item.bold;
        out.wrap = item.wrap;
        frame.overlay.push_back(std::move(out));
    }
}

}  // namespace engine::widgets
