#include "game/ui/ui_types.h"

#include "game/ui/level_selector.h"
#include "game/ui/optimized_scroll_view.h"

namespace Corvane {

void RegisterUiTypes() {
    // Bases before the types built on them.
    OptimizedScrollItem::RegisterType();
    OptimizedScrollView::RegisterType();
    OptimizedScrollViewY::RegisterType();
    OptimizedScrollViewX::RegisterType();
    LevelSelector::RegisterType();
    LevelButton::RegisterType();
}

}  // namespace Corvane
