/*
 * Puts the device in an experiment group on the manager's first use and answers later questions
 * from memory. Requests for the active group go through Instance(), whose constructor reads or
 * draws the index, then reports it to analytics and the event stream. ChangeTest replaces only the
 * group in memory, so the stored index counts again in the next process.
 */
#include "game/services/experiment_manager.h"

#include <stdexcept>

#include "platform/core/application.h"
#include "platform/core/random.h"
#include "platform/storage/settings_store.h"

#include "game/frame/event_stream.h"
#include "game/frame/scene_manager.h"
#include "game/services/analytics.h"

namespace Corvane {

std::string_view ToString(ExperimentType experiment) {
    switch (experiment) {
        case ExperimentType::Origin:
            return "Origin";
        case ExperimentType::NewFeature:
            return "NewFeature";
    }
    throw std::out_of_range("ExperimentType " +
                            std::to_string(static_cast<std::int32_t>(experiment)));
}

const std::vector<ExperimentType>& ExperimentManager::Experiments() {
    static const std::vector<ExperimentType> groups{ExperimentType::Origin,
                                                    ExperimentType::NewFeature};
    return groups;
}

std::string ExperimentManager::Key() {
    return "Test_" + std::string(engine::Application::version());
}

ExperimentManager::ExperimentManager() {
    const std::string key = Key();
    const int groups = static_cast<int>(Experiments().size());
    // The -1 stands for no stored draw; it fails the range test below, as does an index of 2 when
    // there are two groups.
    int index = engine::storage::Settings().GetInt(key, -1);
    // A stored index that names no group counts as none.
    if (index < 0 || index >= groups) {
        index = engine::Random::Range(0, groups);
        engine::storage::Settings().SetInt(key, index);
    }
    _activeExperiment = Experiments()[static_cast<std::size_t>(index)];
    Analytics::LogEvent(key + "_" + std::to_string(index));
    EventStream::Emit(events::kExperimentAssigned,
                      {{"key", key}, {"index", index}, {"name", ToString(_activeExperiment)}});
}

ExperimentManager& ExperimentManager::Instance() {
    // The constructor is private, so std::make_unique couldn't call it.
    if (!_instance)
        _instance.reset(new ExperimentManager());
    return *_instance;
}

ExperimentType ExperimentManager::ActiveExperiment() {
    return Instance()._activeExperiment;
}

bool ExperimentManager::NewFeatureEnabled() {
    return Instance()._activeExperiment == ExperimentType::NewFeature;
}

void ExperimentManager::ChangeTest(ExperimentType experiment) {
    // Comes first because it throws for a value outside the enumeration, before the group, the
    // event stream or the scene has been touched.
    const std::string_view name = ToString(experiment);
    Instance()._activeExperiment = experiment;
    EventStream::Emit(events::kExperimentChanged, {{"name", name}});
    SceneManager::ReloadScene(SceneID::Gameplay);
}

}  // namespace Corvane
