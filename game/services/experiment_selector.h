// The developer's list of experiment groups: one button per group, the active group's taking no
// click. A click switches the run's group (which reloads the gameplay scene) and closes the list.
#pragma once

#include <optional>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/ref.h"
#include "platform/widgets/button.h"
#include "platform/widgets/graphic.h"

#include "game/services/experiment_manager.h"

namespace Corvane {

class ExperimentSelector;

class ExperimentButton : public engine::Behaviour {
public:
    // Set in the scene.
    engine::Ref<engine::Text> text;
    engine::Ref<engine::Button> button;

    ExperimentType Experiment() const { return experiment_; }

    // Binds the button to `experiment`: its caption and its object's name become the group's name
    // (the handle by which a script clicks it), and a click switches to the group and closes
    // `selector`. Each call adds one more click listener.
    void Init(ExperimentType experiment, ExperimentSelector& selector);
    // Marks the button as the active group's: then it takes no click.
    void SetActive(bool active);

    static void RegisterType();

private:
    ExperimentType experiment_ = ExperimentType::Origin;
};

// Before its first frame it makes sure it has one child per group, copying `buttonTemplate` for the
// missing ones (children placed in the scene count), and binds child k to group k. Each time it is
// shown it marks the active group's button, which is the manager's first use on the first showing.
class ExperimentSelector : public engine::Behaviour {
public:
    // Set in the scene: the button copied for each group that has no child yet.
    engine::Ref<ExperimentButton> buttonTemplate;

    // The buttons, one per group in order; none before the first frame.
    const std::optional<std::vector<engine::Ref<ExperimentButton>>>& buttons() const {
        return _buttons;
    }

    void Start() override;
    void OnEnable() override;

    static void RegisterType();

private:
    void Refresh();

    std::optional<std::vector<engine::Ref<ExperimentButton>>> _buttons;
};

}  // namespace Corvane
