// The hidden developer menu, on a canvas of its own that the scene authors disabled. Ten presses
// in the screen's corners, in the order of the build's reveal sequence, show it, and only while
// the remote configuration allows it (Config::CheatEnabled). Its buttons restart the level, step
// the profile's level down or up, and show or hide the level selector and the experiment selector.
// Every level change goes through the profile and a reload of the gameplay scene.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "platform/core/math.h"
#include "platform/core/ref.h"
#include "platform/widgets/button.h"
#include "platform/widgets/canvas.h"

#include "game/frame/singleton.h"
#include "game/services/experiment_selector.h"
#include "game/ui/level_selector.h"

namespace Corvane {

class CheatMenu : public Singleton<CheatMenu> {
public:
    enum class Corner : std::int32_t { None, TopLeft, BottomLeft, BottomRight, TopRight };
    static constexpr int kSequenceLength = 10;
    // Presses are measured on a screen of this width; the height follows the screen's shape.
    static constexpr float kReferenceWidth = 1080.0f;
    using Sequence = std::array<Corner, kSequenceLength>;

    // Set in the scene.
    engine::Ref<engine::Canvas> canvas;  // authored disabled; enabling it shows the menu
    engine::Ref<engine::Button> restartButton;
    engine::Ref<engine::Button> prevButton;
    engine::Ref<engine::Button> nextButton;
    engine::Ref<engine::Button> levelButton;
    engine::Ref<LevelSelector> levelSelector;
    engine::Ref<engine::Button> experimentButton;
    engine::Ref<ExperimentSelector> experimentSelector;

    // The corner region of a press scaled to the reference width; the bounds (100 and 980 across,
    // 100 and 1820 up) belong to no corner.
    static Corner Classify(engine::Vec2 scaled);
    // The build's reveal sequence (NOUGHTS_CHEAT_REVEAL_SEQUENCE).
    static const Sequence& RevealSequence();
    // Reads "TL TR ..." (ten corners); throws std::invalid_argument for anything else.
    static Sequence ParseSequence(std::string_view text);

    // Accepted presses of the sequence so far, 0 to 10.
    int counter() const { return _counter; }

    void Awake() override;
    void Update() override;

private:
    friend class Singleton<CheatMenu>;

    int _counter = 0;
};

}  // namespace Corvane
