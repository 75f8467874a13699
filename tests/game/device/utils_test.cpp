/*
 * Tests the device helpers against a NullDevice that records vibrations and answers for the
 * platform. Utils reaches the device through the bridge, so besides results the tests count open
 * handles, which must be released after each use or when the world goes. The pool, string list and
 * FPS label are covered here too, with the world's frames supplying time and completing
 * destruction.
 */
#include "game/device/utils.h"

#include <memory>
#include <stdexcept>
#include <tuple>

#include <gtest/gtest.h>

#include "platform/bridge/null/null_device.h"
#include "platform/core/log.h"
#include "platform/core/statics.h"
#include "platform/core/world.h"
#include "platform/storage/file_store.h"
#include "platform/storage/settings_store.h"
#include "platform/widgets/graphic.h"

#include "game/data/preference.h"
#include "game/device/fps.h"
#include "game/device/object_pool.h"
#include "game/device/string_list.h"

namespace Corvane {
namespace {

using engine::bridge::NullDevice;

// The bridge and the fixture share the NullDevice, so a test can set it up and read its records
// while the code under test uses it.
class DeviceTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Statics::ResetAll();
        engine::storage::SetDataFiles(std::make_shared<engine::storage::MemoryFileStore>());
        device = std::make_shared<NullDevice>();
        engine::bridge::Install(device);
        world = std::make_unique<engine::World>();
    }
    void TearDown() override {
        world.reset();
        engine::Statics::ResetAll();
    }

    std::shared_ptr<NullDevice> device;
    std::unique_ptr<engine::World> world;
};

struct VibrationCase {
    int sdkLevel;
    bool switchOn;
    // What Flash, Light, Medium and Heavy send to the device, in that order (0: nothing).
    int milliseconds[4];
    // Read only for levels whose milliseconds are not 0.
    int amplitudes[4];
};

class Vibration : public DeviceTest, public ::testing::WithParamInterface<VibrationCase> {};

TEST_P(Vibration, LevelsFollowTheTableTheSdkLevelAndTheSwitch) {
    const VibrationCase c = GetParam();
    // The SDK level has to be set before Utils::Instance(), because creating the instance reads
    // SDK_INT.
    device->SetSdkLevel(c.sdkLevel);
    Preference::Instance()->SetVibrationOn(c.switchOn);
    Utils* utils = Utils::Instance();
    ASSERT_NE(utils, nullptr);
    using Operation = void (Utils::*)();
    const Operation levels[] = {&Utils::VibrateFlash, &Utils::VibrateLight, &Utils::VibrateMedium,
                                &Utils::VibrateHeavy};
    for (int i = 0; i < 4; ++i) {
        const std::size_t before = device->vibrations().size();
        (utils->*levels[i])();
        if (c.milliseconds[i] == 0) {
            EXPECT_EQ(device->vibrations().size(), before) << "level " << i;
            continue;
        }
        ASSERT_EQ(device->vibrations().size(), before + 1) << "level " << i;
        EXPECT_EQ(device->vibrations().back().milliseconds, c.milliseconds[i]) << "level " << i;
        EXPECT_EQ(device->vibrations().back().amplitude, c.amplitudes[i]) << "level " << i;
    }
    // The four calls have run by now, so a handle left open by any of them would push the count
    // above two.
    EXPECT_EQ(engine::bridge::OpenHandles(), 2) << "only activityContext and plugin stay open";
}

// Android has vibration amplitudes from API level 26, so 26 and 25 stand on either side of that
// boundary. The third case has a level that would vibrate, which leaves the switch as the only
// cause of silence.
INSTANTIATE_TEST_SUITE_P(
    Devices, Vibration,
    ::testing::Values(VibrationCase{26, true, {6, 20, 40, 80}, {20, 40, 100, 255}},
                      // Older devices: only Heavy, as the default vibration.
                      VibrationCase{25,
                                    true,
                                    {0, 0, 0, engine::bridge::kDefaultVibrationMilliseconds},
                                    {0, 0, 0, engine::bridge::kDefaultAmplitude}},
                      VibrationCase{33, false, {0, 0, 0, 0}, {0, 0, 0, 0}}),
    [](const ::testing::TestParamInfo<VibrationCase>& param) {
        return "Sdk" + std::to_string(param.param.sdkLevel) + (param.param.switchOn ? "On" : "Off");
    });

TEST_F(DeviceTest, CreationFailureReleasesTheClassHandles) {
    // Registers the class again with no members, so the lookup of SDK_INT fails while Utils is
    // being created. The failure is logged and does not reach the caller as an exception.
    engine::bridge::RegisterClass({"android.os.Build$VERSION", {}, {}});
    engine::LogCapture log;
    Utils::Instance();
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "no static field 'SDK_INT'"));
    world.reset();
    EXPECT_EQ(engine::bridge::OpenHandles(), 0);
}

TEST_F(DeviceTest, IsAppInstalledAsksTheLaunchIntent) {
    device->AddInstalled("com.example.puzzle");
    EXPECT_TRUE(Utils::IsAppInstalled("com.example.puzzle"));
    EXPECT_FALSE(Utils::IsAppInstalled("com.example.other"));
    EXPECT_FALSE(Utils::IsAppInstalled(""));
    EXPECT_FALSE(Utils::IsAppInstalled("../com.example.puzzle")) << "a refused id is not installed";
    // The check is static and no Utils instance was created, so the expected count is 0 and not
    // the two handles that an instance holds.
    EXPECT_EQ(engine::bridge::OpenHandles(), 0);
}

TEST(UtilsHelpers, ColoursDistancesAndCurves) {
    // The second value has 0x12 in its top byte, where an alpha would sit. It is ignored and alpha
    // is 1 both times. The middle byte 0x80 is 128, hence 128/255 for green.
    for (const std::uint32_t hex : {0xFF8000u, 0x12FF8000u}) {
        const engine::Color c = Utils::ColorFromUint(hex);
        EXPECT_FLOAT_EQ(c.r, 1.0f);
        EXPECT_FLOAT_EQ(c.g, 128.0f / 255.0f);
        EXPECT_FLOAT_EQ(c.b, 0.0f);
        EXPECT_FLOAT_EQ(c.a, 1.0f);
    }
    // Height is left out: the x and z differences are 3 and 4, which give 5. With the y difference
    // of 7 the result would be about 8.6.
    EXPECT_FLOAT_EQ(Utils::LandDistance({0, 5, 0}, {3, -2, 4}), 5.0f);

    const engine::Curve rising{{{1.0f, 10.0f}, {3.0f, 30.0f}}};
    for (int i = 0; i < 50; ++i) {
        const float value = Utils::RandomCurveValue(rising);
        EXPECT_GE(value, 10.0f);
        EXPECT_LE(value, 30.0f);
    }
}

// The grandchild can only be reached through the inactive child, so a walk that skipped inactive
// objects would leave its layer unchanged.
TEST_F(DeviceTest, SetLayerRecursivelyReachesInactiveDescendants) {
    engine::SceneObject& root = world->CreateObject("Root");
    engine::SceneObject& child = world->CreateObject("Child", &root.transform());
    engine::SceneObject& grandchild = world->CreateObject("Grandchild", &child.transform());
    child.SetActive(false);
    Utils::SetLayerRecursively(root, 5);
    EXPECT_EQ(root.layer(), 5);
    EXPECT_EQ(grandchild.layer(), 5);
}

TEST_F(DeviceTest, PoolCopiesTheTemplateThenHandsBackWhatWasReturned) {
    engine::SceneObject& original = world->CreateObject("Coin");
    ObjectPool<engine::SceneObject> pool(&original, 4);
    engine::SceneObject* copy = pool.Spawn();
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, &original);
    pool.Despawn(copy);
    EXPECT_EQ(pool.Spawn(), copy);
    pool.Despawn(nullptr);
    // Returning null adds nothing. The count also shows that the 4 given to the constructor made
    // no copies in advance, since the only copy is out.
    EXPECT_EQ(pool.idleCount(), 0u);
    // An idle copy destroyed meanwhile is not handed out.
    pool.Despawn(copy);
    world->Destroy(*copy);
    // Destruction takes effect when a frame runs. The pool still lists the copy at this point, so
    // Spawn has to notice that it is gone and make another.
    world->RunFrame();
    engine::SceneObject* fresh = pool.Spawn();
    ASSERT_NE(fresh, nullptr);
    EXPECT_FALSE(fresh->IsDestroyed());
    EXPECT_EQ(world->objects().size(), 2u) << "the original and a new copy";
}

TEST(StringListTest, CountIndexAndContains) {
    StringList list;
    list.strings = {"alpha", "Beta"};
    EXPECT_EQ(list.Count(), 2);
    EXPECT_EQ(list[1], "Beta");
    // With two strings, 2 is the first index past the end. The index is signed, so a negative one
    // needs its own check.
    EXPECT_THROW((void)list[2], std::out_of_range);
    EXPECT_THROW((void)list[-1], std::out_of_range);
    EXPECT_TRUE(list.Contains("Beta"));
    EXPECT_FALSE(list.Contains("beta")) << "exact characters";
}

TEST_F(DeviceTest, FpsShowsTheRateOncePerSecond) {
    engine::SceneObject& holder = world->CreateObject("Fps");
    engine::Text& label = holder.AddComponent<engine::Text>();
    FPS& fps = holder.AddComponent<FPS>();
    fps.fpsText = engine::Ref<engine::Text>(&label);
    // The headless clock: frame n starts at n/60 s, so the 60th frame ends the first second.
    world->RunFrames(59);
    // Nothing is shown until a full second has been counted, so after 59 frames the text is still
    // empty.
    EXPECT_EQ(fps.shown(), "");
    world->RunFrame();
    EXPECT_EQ(label.text(), "60FPS");
    // Rates below 10 are padded to two digits.
    EXPECT_EQ(FPS::Format(9), "09FPS");
}

}  // namespace
}  // namespace Corvane
