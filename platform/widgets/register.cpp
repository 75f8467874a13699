/*
 * Registers the widget component types for reflection in one call by running each type's own
 * RegisterType, so a new widget type needs its own line added here.
 */
#include "platform/widgets/button.h"
#include "platform/widgets/canvas.h"
#include "platform/widgets/graphic.h"
#include "platform/widgets/rect_transform.h"
#include "platform/widgets/scroll_rect.h"
#include "platform/widgets/widget_system.h"

namespace engine {

void RegisterWidgetTypes() {
    RectTransform::RegisterType();
    Canvas::RegisterType();
    CanvasGroup::RegisterType();
    RectMask::RegisterType();
    Graphic::RegisterType();  // before the types built on it
    UiImage::RegisterType();
    Text::RegisterType();
    Button::RegisterType();
    ScrollRect::RegisterType();
}

}  // namespace engine
