// The developer's level list: one row per catalogue entry, "{n} - {name}". Picking a row makes that
// level the profile's, reloads the gameplay scene so that it is played at once, and closes the
// list. The row of the level being played shows but takes no click.
#pragma once

#include "platform/core/ref.h"
#include "platform/widgets/button.h"
#include "platform/widgets/graphic.h"

#include "game/ui/optimized_scroll_view.h"

namespace Corvane {

// Built once, before its first frame, with the catalogue's size then. Each time it is shown it
// jumps to the current level; on the very first showing that jump comes before the list has rows,
// so the list opens at level 1.
class LevelSelector : public OptimizedScrollViewY {
public:
    void OnEnable() override;
    void Start() override;

    static void RegisterType();
};

class LevelButton : public OptimizedScrollItem {
public:
    // Set in the scene, on the row template.
    engine::Ref<engine::Text> text;
    engine::Ref<engine::Button> button;

    // The zero-based catalogue index that the row shows now.
    int index() const { return _index; }

    // Adds the click handler as soon as the row exists, so that a click in the frame in which the
    // row first shows is not lost.
    void Awake() override;
    // Fills the row: its caption, whether it takes a click, and its object's name "Level{n}" (the
    // handle by which a script clicks the row of level n).
    void OnVisible(int index) override;

    static void RegisterType();

private:
    void Pick();

    int _index = 0;
};

}  // namespace Corvane
