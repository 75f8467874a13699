/*
 * Builds widgets from JSON text instead of code and checks what comes out. The text is parsed into
 * a template, the template is instantiated in a WidgetWorld, and the resulting components are
 * compared with the fields the text gave them. The same tree is then drawn, hit-tested and
 * clicked, which shows that references by path and listeners named in data lead to live objects. A
 * second test checks that an unusable component type is already refused by the parse. Types have
 * to be registered before the text that names them is parsed.
 */
#include <string>

#include <gtest/gtest.h>

#include "platform/core/log.h"
#include "platform/core/reflection.h"
#include "platform/core/template.h"

#include "tests/platform/widgets/widget_world.h"

namespace engine {
namespace {

using testing_widgets::WidgetWorld;

// Counts its calls, so the test can tell that a click reached an operation named only in the JSON.
struct ResultPanel : Behaviour {
    int replays = 0;
    void Replay() { ++replays; }
};

// A result screen as the editor would write it: a hidden menu canvas, a panel with a label, a
// button bound to an operation in data, and a list.
const char* kScreen = R"({"objects": [
  {"name": "UI", "components": [
     {"type": "RectTransform"},
     {"type": "Canvas", "enabled": false, "fields": {"sortOrder": 3}},
     {"type": "ResultPanel"}]},
  {"name": "Panel", "parent": "UI", "components": [
     {"type": "RectTransform", "fields": {"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [-100, -100]}},
     {"type": "CanvasGroup", "fields": {"alpha": 0.5}},
     {"type": "Image", "fields": {"color": "#00000080", "sprite": "panel", "raycastTarget": false}}]},
  {"name": "Title", "parent": "UI/Panel", "components": [
     {"type": "RectTransform", "fields": {"anchoredPosition": [0, 400], "sizeDelta": [600, 120]}},
     {"type": "Text", "fields": {"text": "You win", "fontSize": 72, "alignment": "MiddleCenter", "bold": true}}]},
  {"name": "Replay", "parent": "UI/Panel", "components": [
     {"type": "RectTransform", "fields": {"anchoredPosition": [0, -300], "sizeDelta": [400, 150]}},
     {"type": "Image"},
     {"type": "Button", "fields": {
        "interactable": true, "targetGraphic": "UI/Panel/Replay",
        "clickTargets": [{"object": "UI", "component": "ResultPanel"}],
        "clickOperations": ["Replay"]}}]},
  {"name": "Scroll", "parent": "UI", "components": [
     {"type": "RectTransform"},
     {"type": "RectMask"},
     {"type": "ScrollRect", "fields": {"content": "UI/Scroll/Content", "horizontal": false,
                                        "movementType": "Clamped", "inertia": false}}]},
  {"name": "Content", "parent": "UI/Scroll", "components": [{"type": "RectTransform"}]}
]})";

TEST(WidgetFiles, DeclareWidgetsWithTheirFieldsAndListeners) {
    RegisterWidgetTypes();
    // kScreen names both the component type and the operation as strings, so both are registered
    // before the parse.
    TypeRegistry::Register<ResultPanel>("ResultPanel").Operation("Replay", &ResultPanel::Replay);
    const auto screen = Template::Parse(kScreen, "result.json");
    ASSERT_TRUE(screen) << screen.error();

    // Created before Instantiate, so that errors logged while the tree is built are counted.
    LogCapture capture;
    WidgetWorld w;
    SceneObject& ui = w.world.Instantiate(**screen);
    EXPECT_EQ(capture.Count(LogLevel::Error), 0u);

    Canvas* canvas = ui.GetComponent<Canvas>();
    EXPECT_FALSE(canvas->enabled());
    EXPECT_EQ(canvas->sortOrder(), 3);
    auto* panel = ui.transform().Find("Panel");
    // The anchors span the parent, so sizeDelta is added to the parent's size: 1080 - 100 = 980
    // and 1920 - 100 = 1820.
    EXPECT_EQ(panel->object().GetComponent<RectTransform>()->rect().size(), Vec2(980, 1820));
    EXPECT_FLOAT_EQ(panel->object().GetComponent<CanvasGroup>()->alpha(), 0.5f);
    EXPECT_EQ(panel->object().GetComponent<UiImage>()->sprite(), "panel");
    Text* title = ui.transform().Find("Panel/Title")->object().GetComponent<Text>();
    EXPECT_EQ(title->text(), "You win");
    EXPECT_EQ(title->alignment(), TextAnchor::MiddleCenter);
    ScrollRect* scroll = ui.transform().Find("Scroll")->object().GetComponent<ScrollRect>();
    // Content is listed after Scroll in the text, so this path refers to an object declared later.
    EXPECT_EQ(scroll->content.get(),
              ui.transform().Find("Scroll/Content")->object().GetComponent<RectTransform>());
    EXPECT_EQ(scroll->movementType, ScrollRect::MovementType::Clamped);

    // Hidden canvas: nothing drawn, nothing hit. Shown: a press on the button calls the panel.
    EXPECT_TRUE(w.widgets.DrawItems().empty());
    canvas->SetEnabled(true);
    // The panel's image, the title's text and the button's image; Scroll and Content carry no
    // graphic.
    EXPECT_EQ(w.widgets.DrawItems().size(), 3u);
    Button* button = ui.transform().Find("Panel/Replay")->object().GetComponent<Button>();
    // The centre of the button: the middle of the 1080 x 1920 screen is (540, 960), and the button
    // sits 300 below it.
    EXPECT_EQ(w.widgets.Raycast({540, 660}), button->targetGraphic());
    button->Click();
    EXPECT_EQ(ui.GetComponent<ResultPanel>()->replays, 1);
}

TEST(WidgetFiles, ABareGraphicCannotBeDeclared) {
    RegisterWidgetTypes();
    const auto bad = Template::Parse(
        R"({"objects": [{"name": "A", "components": [{"type": "Graphic"}]}]})", "bad.json");
    // The refusal comes from the parse, before any object exists, and the message has to name the
    // type.
    EXPECT_FALSE(bad);
    EXPECT_NE(bad.error().find("Graphic"), std::string::npos) << bad.error();
}

}  // namespace
}  // namespace engine
