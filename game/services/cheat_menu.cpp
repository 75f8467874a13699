/*
 * Opens a hidden menu when the screen corners are pressed in a set order, and wires the menu's
 * buttons. Update scales each press to the reference width, classifies it as a corner and compares
 * it with the next step of the sequence; _counter holds the steps matched so far. Awake connects
 * the level buttons to the profile and a scene reload, and the other two to their selectors.
 */
#include "game/services/cheat_menu.h"

#include <limits>
#include <stdexcept>
#include <string>

#include "platform/core/scene_object.h"
#include "platform/input/input.h"

#include "game/data/profile.h"
#include "game/frame/event_stream.h"
#include "game/frame/required.h"
#include "game/frame/scene_manager.h"
#include "game/services/build_settings.h"
#include "game/services/config.h"

namespace Corvane {

namespace {

void ReloadGameplay() {
    SceneManager::ReloadScene(SceneID::Gameplay);
}

// Shows or hides a selector.
void Toggle(engine::SceneObject& selector) {
    selector.SetActive(!selector.activeSelf());
}

}  // namespace

// Takes reference coordinates with y growing upwards. The bounds are strict and a corner needs
// both axes: (50, 1850) is TopLeft, while (50, 900) and (100, 1850) are None.
CheatMenu::Corner CheatMenu::Classify(engine::Vec2 p) {
    const bool left = p.x < 100.0f;
    const bool right = p.x > 980.0f;
    const bool bottom = p.y < 100.0f;
    const bool top = p.y > 1820.0f;
    if (left && top)
        return Corner::TopLeft;
    if (left && bottom)
        return Corner::BottomLeft;
    if (right && bottom)
        return Corner::BottomRight;
    if (right && top)
        return Corner::TopRight;
    return Corner::None;
}

CheatMenu::Sequence CheatMenu::ParseSequence(std::string_view text) {
    Sequence sequence{};
    std::size_t count = 0;
    std::size_t at = 0;
    while (at < text.size()) {
        if (text[at] == ' ') {
            ++at;
            continue;
        }
        // For the last word find returns npos, and substr cuts the oversized length to what is
        // left of the text.
        const std::string_view word = text.substr(at, text.find(' ', at) - at);
        at += word.size();
        Corner corner = Corner::None;
        if (word == "TL")
            corner = Corner::TopLeft;
        else if (word == "TR")
            corner = Corner::TopRight;
        else if (word == "BL")
            corner = Corner::BottomLeft;
        else if (word == "BR")
            corner = Corner::BottomRight;
        // The count is tested before the write below, so an extra word throws instead of running
        // past the array.
        if (corner == Corner::None || count == sequence.size())
            throw std::invalid_argument("the reveal sequence '" + std::string(text) +
                                        "' is not ten of TL, TR, BL, BR");
        sequence[count++] = corner;
    }
    if (count != sequence.size())
        throw std::invalid_argument("the reveal sequence '" + std::string(text) +
                                    "' is not ten of TL, TR, BL, BR");
    return sequence;
}

const CheatMenu::Sequence& CheatMenu::RevealSequence() {
    // Parsed once, at the first press in a corner, since Update tests for a corner first. A
    // malformed text therefore throws there and not at startup.
    static const Sequence sequence = ParseSequence(kCheatRevealSequence);
    return sequence;
}

void CheatMenu::Awake() {
    Required(restartButton, "CheatMenu", "restartButton").onClick.AddListener(&ReloadGameplay);
    Required(prevButton, "CheatMenu", "prevButton").onClick.AddListener([] {
        Profile::SetLevel(Profile::Level() - 1);
        ReloadGameplay();
    });
    Required(nextButton, "CheatMenu", "nextButton").onClick.AddListener([] {
        // No upper bound but the integer's: the gameplay scene wraps the number round the
        // catalogue.
        const int level = Profile::Level();
        Profile::SetLevel(level < std::numeric_limits<int>::max() ? level + 1 : level);
        ReloadGameplay();
    });
    // The listener holds its own copy of the reference and checks it at each click, so it does not
    // depend on this component.
    Required(levelButton, "CheatMenu", "levelButton").onClick.AddListener([list = levelSelector] {
        Toggle(Required(list, "CheatMenu", "levelSelector").object());
    });
    // Both selectors start hidden, so the first press of their button opens them.
    Required(levelSelector, "CheatMenu", "levelSelector").object().SetActive(false);
    Required(experimentButton, "CheatMenu", "experimentButton")
        .onClick.AddListener([list = experimentSelector] {
            Toggle(Required(list, "CheatMenu", "experimentSelector").object());
        });
    Required(experimentSelector, "CheatMenu", "experimentSelector").object().SetActive(false);
}

void CheatMenu::Update() {
    engine::Canvas& menu = Required(canvas, "CheatMenu", "canvas");
    if (menu.enabled() || !Config::CheatEnabled() || !engine::Input::GetMouseButtonDown(0))
        return;
    const float width = menu.pixelRect().width;
    // Written as a negated test so that NaN is refused along with zero and negative widths, before
    // the division below.
    if (!(width > 0.0f))
        return;
    // The menu was closed since it showed: the sequence starts again.
    if (_counter >= kSequenceLength)
        _counter = 0;
    // One factor serves both axes. On a canvas half the reference width, a press at (30, 40)
    // becomes (60, 80), which is BottomLeft.
    const engine::Vec2 scaled = engine::Input::mousePosition() * (kReferenceWidth / width);
    const Corner corner = Classify(scaled);
    // A wrong press, even one away from the corners, drops all progress and is not counted as a
    // new first step. For a sequence beginning TL TR, pressing TL TL leaves the counter at 0, and
    // TL must be pressed again.
    if (corner != Corner::None && corner == RevealSequence()[static_cast<std::size_t>(_counter)])
        ++_counter;
    else
        _counter = 0;
    if (_counter == kSequenceLength) {
        menu.SetEnabled(true);
        EventStream::Emit(events::kCheatMenuShown);
    }
}

}  // namespace Corvane
