/*
 * Builds the list of experiment buttons and keeps the active group's button unclickable. Start
 * fills the list, binds each button to its group through Init and then publishes them in _buttons;
 * Refresh, run by Start and on every showing, compares each button's group with the manager's. A
 * click goes to ExperimentManager::ChangeTest and then hides the list.
 */
#include "game/services/experiment_selector.h"

#include <stdexcept>
#include <string>

#include "platform/core/reflection.h"
#include "platform/core/scene_object.h"
#include "platform/core/transform.h"
#include "platform/core/world.h"

#include "game/frame/required.h"

namespace Corvane {

void ExperimentButton::Init(ExperimentType experiment, ExperimentSelector& selector) {
    const std::string name(ToString(experiment));
    experiment_ = experiment;
    Required(text, "ExperimentButton", "text").SetText(name);
    object().SetName(name);
    Required(button, "ExperimentButton", "button")
        .onClick.AddListener([experiment, list = engine::Ref<ExperimentSelector>(&selector)] {
            // ChangeTest asks for a scene reload, so the list is looked up through its Ref only
            // afterwards and skipped if it is gone.
            ExperimentManager::ChangeTest(experiment);
            if (ExperimentSelector* open = list.get())
                open->object().SetActive(false);
        });
}

void ExperimentButton::SetActive(bool active) {
    Required(button, "ExperimentButton", "button").SetInteractable(!active);
}

void ExperimentButton::RegisterType() {
    engine::TypeRegistry::Register<ExperimentButton>("ExperimentButton")
        .Field("text", &ExperimentButton::text)
        .Field("button", &ExperimentButton::button);
}

void ExperimentSelector::Start() {
    const std::vector<ExperimentType>& groups = ExperimentManager::Experiments();
    std::vector<engine::Ref<ExperimentButton>> buttons;
    buttons.reserve(groups.size());
    engine::Transform& list = transform();
    // Each copy becomes a child of the list, which ends the loop: with two groups and one child
    // placed in the scene, one copy is made. Children beyond the number of groups are left
    // unbound.
    while (list.childCount() < groups.size()) {
        const ExperimentButton& original =
            Required(buttonTemplate, "ExperimentSelector", "buttonTemplate");
        engine::World::Current().Instantiate(original.object(), &list);
    }
    for (std::size_t k = 0; k < groups.size(); ++k) {
        engine::SceneObject& child = list.GetChild(k)->object();
        auto* button = child.GetComponent<ExperimentButton>();
        if (button == nullptr)
            throw std::logic_error(object().name() + ": child " + std::to_string(k) + " '" +
                                   child.name() + "' is not an ExperimentButton");
        button->Init(groups[k], *this);
        buttons.emplace_back(button);
    }
    // Set only when all buttons are bound, so a throw above leaves _buttons empty and Refresh
    // idle. The Refresh below does the marking that an earlier OnEnable had to skip.
    _buttons = std::move(buttons);
    Refresh();
}

void ExperimentSelector::OnEnable() {
    Refresh();
}

void ExperimentSelector::Refresh() {
    if (!_buttons)
        return;
    for (const engine::Ref<ExperimentButton>& button : *_buttons) {
        if (ExperimentButton* live = button.get())
            live->SetActive(live->Experiment() == ExperimentManager::ActiveExperiment());
    }
}

void ExperimentSelector::RegisterType() {
    engine::TypeRegistry::Register<ExperimentSelector>("ExperimentSelector")
        .Field("buttonTemplate", &ExperimentSelector::buttonTemplate);
}

}  // namespace Corvane
