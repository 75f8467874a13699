// Widgets as the renderer draws them: each draw item becomes an overlay item of the frame.
#pragma once

#include <vector>

#include "platform/render/render_frame.h"
#include "platform/widgets/widget_system.h"

namespace engine::widgets {

void AppendOverlay(const std::vector<WidgetDrawItem>& items, RenderFrame& frame);

}  // namespace engine::widgets
