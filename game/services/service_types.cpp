/*
 * Registers the experiment enumeration, the two experiment widgets and the cheat menu with the
 * engine's type registry, under the names that scene files use for them and their fields.
 */
#include "game/services/service_types.h"

#include "platform/core/reflection.h"

#include "game/services/cheat_menu.h"
#include "game/services/experiment_manager.h"
#include "game/services/experiment_selector.h"

namespace Corvane {

void RegisterServiceTypes() {
    using engine::TypeRegistry;
    TypeRegistry::RegisterEnum<ExperimentType>(
        "ExperimentType",
        {{"Origin", ExperimentType::Origin}, {"NewFeature", ExperimentType::NewFeature}});
    ExperimentButton::RegisterType();
    ExperimentSelector::RegisterType();
    // CheatMenu has no RegisterType of its own, so its scene fields are listed here; the strings
    // must match the names in the scene files.
    TypeRegistry::Register<CheatMenu>("CheatMenu")
        .Field("canvas", &CheatMenu::canvas)
        .Field("restartButton", &CheatMenu::restartButton)
        .Field("prevButton", &CheatMenu::prevButton)
        .Field("nextButton", &CheatMenu::nextButton)
        .Field("levelButton", &CheatMenu::levelButton)
        .Field("levelSelector", &CheatMenu::levelSelector)
        .Field("experimentButton", &CheatMenu::experimentButton)
        .Field("experimentSelector", &CheatMenu::experimentSelector);
}

}  // namespace Corvane
