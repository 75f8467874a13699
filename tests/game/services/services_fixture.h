// A world with recording null services, and the test's hand on the analytics readiness flag.
#pragma once

#include <memory>

#include <gtest/gtest.h>

#include "platform/core/statics.h"
#include "platform/core/world.h"
#include "platform/sdk/null/null_sdk.h"

#include "game/frame/analytics_readiness.h"

namespace Corvane {

class ServicesTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Statics::ResetAll();
        engine::sdk::Install({backend, design, attribution, social, ads});
    }
    void TearDown() override { engine::Statics::ResetAll(); }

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
    engine::World world;
};

}  // namespace Corvane
