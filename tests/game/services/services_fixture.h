// A world with recording null services, and the test's hand on the analytics readiness flag.
#pragma once

#include <memory>

#include <gtest/gtest.h>

#include "platform/core/statics.h"
#include "platform/core/world.h"
#include "platform/sdk/null/null_sdk.h"

#include "game/frame/analytics_readiness.h"

namespace Corvane {

// The recording null twins of every outside service, for a fixture to install.
struct NullServices {
    void InstallServices() const {
        engine::sdk::Install({backend, design, attribution, social, ads});
    }

    std::shared_ptr<engine::sdk::NullAnalyticsBackend> backend =
        std::make_shared<engine::sdk::NullAnalyticsBackend>();
    std::shared_ptr<engine::sdk::NullDesignAnalytics> design =
        std::make_shared<engine::sdk::NullDesignAnalytics>();
    std::shared_ptr<engine::sdk::NullAttributionSdk> attribution =
        std::make_shared<engine::sdk::NullAttributionSdk>();
    std::shared_ptr<engine::sdk::NullSocialSdk> social =
        std::make_shared<engine::sdk::NullSocialSdk>();
    std::shared_ptr<engine::sdk::NullAdMediationSdk> ads =
        std::make_shared<engine::sdk::NullAdMediationSdk>();
};

class ServicesTest : public ::testing::Test, protected NullServices {
protected:
    void SetUp() override {
        engine::Statics::ResetAll();
        InstallServices();
    }
    void TearDown() override { engine::Statics::ResetAll(); }

    engine::World world;
};

}  // namespace Corvane
