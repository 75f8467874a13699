/*
 * Checks that the three switches for sound effects, music and vibration start on, are stored as
 * soon as they change and come back in the next run. NewProcess stands for a restart: it drops the
 * world and the static state but keeps the in-memory files. The tests then read the switches
 * through Run, or place the component themselves, and compare them as one value.
 */
#include "game/data/preference.h"

#include <memory>
#include <optional>

#include <gtest/gtest.h>

#include "platform/core/statics.h"
#include "platform/core/world.h"
#include "platform/storage/file_store.h"

namespace Corvane {
namespace {

using engine::storage::MemoryFileStore;

struct Switches {
    bool sfx, music, vibration;
    bool operator==(const Switches&) const = default;
};

Switches Read(const Preference& preference) {
    return {preference.SfxOn(), preference.MusicOn(), preference.VibrationOn()};
}

// Each run is a process of its own on the same data files: a fresh settings store read from them,
// a fresh world, and the switches found or created anew.
class PreferenceTest : public ::testing::Test {
protected:
    void TearDown() override {
        world.reset();
        engine::Statics::ResetAll();
    }

    void NewProcess() {
        // The world goes before the statics are reset, so its objects are destroyed while the
        // static state is still there. The files are handed over after the reset, which could
        // otherwise undo it.
        world.reset();
        engine::Statics::ResetAll();
        engine::storage::SetDataFiles(files);
        world = std::make_unique<engine::World>();
    }

    // The switches as the sound manager reaches them: created on first use.
    Preference& Run() {
        NewProcess();
        world->RunFrame();
        Preference* preference = Preference::Instance();
        EXPECT_NE(preference, nullptr);
        return *preference;
    }

    // Shared with the store and kept across NewProcess, so it plays the part of the disk.
    std::shared_ptr<MemoryFileStore> files = std::make_shared<MemoryFileStore>();
    std::unique_ptr<engine::World> world;
};

TEST_F(PreferenceTest, FirstRunHasEverySwitchOn) {
    EXPECT_EQ(Read(Run()), (Switches{true, true, true}));
    EXPECT_EQ(files->Read("settings.json"), std::nullopt) << "reading writes nothing";
}

TEST_F(PreferenceTest, ChangesAreWrittenAtOnceAndReadByTheNextRun) {
    Preference& first = Run();
    first.SetMusicOn(false);
    first.SetVibrationOn(false);
    first.SetVibrationOn(true);
    EXPECT_EQ(Read(first), (Switches{true, false, true}));
    // Switches are stored as 0 or 1, and Sfx, which was not set, has no entry. It still reads as
    // on in the next run.
    EXPECT_EQ(files->Read("settings.json"), "{\"Music\":0,\"Vibration\":1}\n");

    Preference& second = Run();
    EXPECT_EQ(Read(second), (Switches{true, false, true}));
    second.SetSfxOn(false);
    EXPECT_EQ(Read(Run()), (Switches{false, false, true}));
}

TEST_F(PreferenceTest, StoredValueAboveZeroIsOn) {
    // 5 is above zero and reads as on; -1 and 0 both read as off.
    files->Write("settings.json", "{\"Sfx\":5,\"Music\":-1,\"Vibration\":0}");
    EXPECT_EQ(Read(Run()), (Switches{true, false, false}));
}

TEST_F(PreferenceTest, PlacedSwitchesReadTheStoreWhenCreated) {
    files->Write("settings.json", "{\"Vibration\":0}");
    NewProcess();
    // The component is added before Instance() is called, which must then return this one rather
    // than create another.
    auto& placed = world->CreateObject("Managers").AddComponent<Preference>();
    EXPECT_EQ(Read(placed), (Switches{true, true, false}));
    EXPECT_EQ(Preference::Instance(), &placed);
}

}  // namespace
}  // namespace Corvane
