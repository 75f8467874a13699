// A/B experiments: the device is put in one of a fixed list of groups, drawn once per application
// version and kept in the settings store under "Test_" + the version, and reported to analytics
// once per run, when the manager is first used. A developer can switch the group for the rest of
// the run (the cheat menu's experiment selector); the stored draw stays.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/statics.h"

namespace Corvane {

enum class ExperimentType : std::int32_t { Origin = 0, NewFeature = 1 };

// "Origin", "NewFeature"; throws std::out_of_range for a value outside the enumeration.
std::string_view ToString(ExperimentType experiment);

class ExperimentManager {
public:
    // The groups in order; a group's position is its index, the number stored and reported.
    static const std::vector<ExperimentType>& Experiments();
    // The settings key of this version's draw: "Test_" followed by the application's version.
    static std::string Key();

    // The run's group. The first use of the manager in a process (this, NewFeatureEnabled or
    // ChangeTest) reads the stored index, draws and stores a new one from the world's random
    // source when there is none or it is outside the groups, and logs "{key}_{index}".
    static ExperimentType ActiveExperiment();
    static bool NewFeatureEnabled();
    // Makes `experiment` the run's group without storing it, and reloads the gameplay scene.
    static void ChangeTest(ExperimentType experiment);

private:
    ExperimentManager();
    static ExperimentManager& Instance();

    ExperimentType _activeExperiment = ExperimentType::Origin;

    static inline std::unique_ptr<ExperimentManager> _instance;
    static inline const engine::StaticReset resetInstance_{[] { _instance.reset(); }};
};

}  // namespace Corvane
