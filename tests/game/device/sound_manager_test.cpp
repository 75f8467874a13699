/*
 * Plays sounds through a SoundManager in a test world and reads the outcome from the mixer's voice
 * count, the AudioSource components and the log. Plain effects overlap on one shared source,
 * pitched effects borrow a source from a pool that grows, and music has a source of its own plus a
 * current key. Time moves only when a test runs frames, so delays and clip lengths are checked by
 * counting voices before and after a step.
 */
#include "game/device/sound_manager.h"

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include <gtest/gtest.h>
#include <unistd.h>

#include "platform/audio/audio_backend.h"
#include "platform/core/log.h"
#include "platform/core/resources.h"
#include "platform/core/statics.h"
#include "platform/core/world.h"
#include "platform/storage/file_store.h"
#include "platform/storage/settings_store.h"

#include "game/data/preference.h"

#include "tests/support/wav_fixture.h"

namespace Corvane {
namespace {

// Clips "long" (0.5 s), "short" (0.25 s) and "track" (1 s) in a resources folder of the test's
// own; the manager placed on an object with those clips, as a scene would hold it.
class SoundManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Statics::ResetAll();
        engine::storage::SetDataFiles(std::make_shared<engine::storage::MemoryFileStore>());
        // The process id keeps test processes that run at the same time out of each other's
        // folder. Tests within one process reuse the path, which works because TearDown removes
        // it.
        root_ = std::filesystem::temp_directory_path() /
                ("noughts-sounds-" + std::to_string(::getpid()));
        std::filesystem::create_directories(root_ / "sounds" / "other");
        engine::audio::testing::WriteSine(root_ / "sounds" / "long.wav", 0.5, 440);
        engine::audio::testing::WriteSine(root_ / "sounds" / "short.wav", 0.25, 660);
        engine::audio::testing::WriteSine(root_ / "sounds" / "track.wav", 1.0, 220);
        engine::audio::testing::WriteSine(root_ / "sounds" / "other" / "short.wav", 0.1, 880);
        previousRoot_ = engine::Resources::root();
        engine::Resources::SetRoot(root_.string());
        world_ = std::make_unique<engine::World>();
    }
    void TearDown() override {
        // The world goes first, so that its objects are destroyed while the statics and the
        // resource root are still in place.
        world_.reset();
        engine::Resources::SetRoot(previousRoot_);
        std::filesystem::remove_all(root_);
        engine::Statics::ResetAll();
    }

    // The holder is inactive while the component is added and its clips are assigned, so the
    // activation at the end finds the list filled. Messages about bad clips are therefore logged
    // during this call, and a test must start its LogCapture before it.
    SoundManager& Manager(std::vector<std::string> clips = {"sounds/long.wav", "sounds/short.wav",
                                                            "sounds/track.wav"}) {
        engine::SceneObject& holder = world_->CreateObject("Sound");
        holder.SetActive(false);
        SoundManager& manager = holder.AddComponent<SoundManager>();
        manager.clips = std::move(clips);
        holder.SetActive(true);
        return manager;
    }

    std::size_t Voices() const { return engine::audio::CurrentBackend().mixer().voiceCount(); }
    // A frame is 1/60 s. Adding 0.5 before the cast rounds to the nearest frame, so a product just
    // under a whole number does not lose one: 0.3 s is 18 frames.
    void Seconds(double seconds) { world_->RunFrames(static_cast<int>(seconds * 60 + 0.5)); }

    std::filesystem::path root_;
    std::string previousRoot_;
    std::unique_ptr<engine::World> world_;
};

TEST_F(SoundManagerTest, PlainEffectsShareTheFirstSourceAndUnknownKeysAreIgnored) {
    SoundManager& manager = Manager();
    ASSERT_EQ(manager.GetComponents<engine::AudioSource>().size(), 2u);
    manager.PlaySfx("long");
    manager.PlaySfx("short");
    manager.PlaySfx("nothing");
    EXPECT_EQ(Voices(), 2u);
    EXPECT_EQ(manager.GetComponents<engine::AudioSource>().size(), 2u);
}

TEST_F(SoundManagerTest, PitchedPoolGrowsOnDemandAndReusesTheFirstReturned) {
    SoundManager& manager = Manager();
    manager.PlaySfx("long", 1.5f);
    manager.PlaySfx("short", 0.5f);
    const auto sources = manager.GetComponents<engine::AudioSource>();
    ASSERT_EQ(sources.size(), 4u);
    EXPECT_FLOAT_EQ(sources[2]->pitch(), 1.5f);
    EXPECT_TRUE(manager.idlePitchedSources().empty());
    // Back after the clip's own length, whatever the pitch: "short" first.
    Seconds(0.3);
    // After 0.3 s only "short" (0.25 s) is back, although at pitch 0.5 it would sound for 0.5 s.
    // The source of "long" stays out until 0.5 s, although at pitch 1.5 the sound itself ends
    // after about 0.33 s.
    ASSERT_EQ(manager.idlePitchedSources().size(), 1u);
    EXPECT_EQ(manager.idlePitchedSources()[0], sources[3]);
    Seconds(0.3);
    ASSERT_EQ(manager.idlePitchedSources().size(), 2u);
    // The idle list works as a queue. sources[3] came back first, so it is taken and given the new
    // pitch, and sources[2] stays idle.
    manager.PlaySfx("long", 2.0f);
    EXPECT_EQ(manager.GetComponents<engine::AudioSource>().size(), 4u) << "no new source";
    ASSERT_EQ(manager.idlePitchedSources().size(), 1u);
    EXPECT_EQ(manager.idlePitchedSources()[0], sources[2]);
    EXPECT_FLOAT_EQ(sources[3]->pitch(), 2.0f);
}

TEST_F(SoundManagerTest, SfxSwitchOffPlaysNothingAndTakesNoSource) {
    SoundManager& manager = Manager();
    // Playing one pitched effect to its end leaves a source idle, so the test can see that none is
    // taken once the switch is off.
    manager.PlaySfx("short", 1.2f);
    Seconds(0.3);
    ASSERT_EQ(manager.idlePitchedSources().size(), 1u);
    Preference::Instance()->SetSfxOn(false);
    manager.PlaySfx("short", 1.2f);
    manager.PlaySfx("long");
    EXPECT_EQ(manager.idlePitchedSources().size(), 1u);
    EXPECT_EQ(Voices(), 0u);
}

// The track is the music source's own clip: it starts after the delay and loops when asked, and
// ResumeMusic plays it again.
TEST_F(SoundManagerTest, PlayMusicStartsTheTrackAfterTheDelayAndLoops) {
    SoundManager& manager = Manager();
    manager.PlayMusic("track", true, 0.5f);
    // The key becomes current at the call itself, while the track is still waiting out its delay
    // and has no voice.
    EXPECT_TRUE(manager.IsMusicPlaying("track"));
    Seconds(0.4);
    EXPECT_EQ(Voices(), 0u);
    Seconds(0.2);
    EXPECT_EQ(Voices(), 1u);
    Seconds(3.0);
    EXPECT_EQ(Voices(), 1u) << "looping";
    // Turning the loop off lets the pass under way finish. The track lasts 1 s, so 1.1 s is enough
    // wherever that pass stood.
    manager.SetLoopMusic(false);
    Seconds(1.1);
    EXPECT_EQ(Voices(), 0u);
    EXPECT_TRUE(manager.IsMusicPlaying("track")) << "a track that ended stays current";
    manager.ResumeMusic();
    EXPECT_EQ(Voices(), 1u);
}

TEST_F(SoundManagerTest, CurrentTrackRules) {
    SoundManager& manager = Manager();
    manager.PlayMusic("track", false, 0.0f);
    manager.PlayMusic("track", false, 0.0f);
    EXPECT_EQ(Voices(), 1u) << "the same key starts the track once";
    manager.PlayMusic("nothing", false, 0.0f);
    EXPECT_TRUE(manager.IsMusicPlaying("track"));
    EXPECT_EQ(Voices(), 1u);

    // StopMusic also clears the current key. Without that, the next call with "track" would be
    // taken for a repeat and start nothing.
    manager.StopMusic();
    EXPECT_FALSE(manager.IsMusicPlaying("track"));
    EXPECT_EQ(Voices(), 0u);
    manager.PlayMusic("track", false, 0.0f);
    EXPECT_EQ(Voices(), 1u) << "started again after StopMusic";

    Preference::Instance()->SetMusicOn(false);
    manager.PlayMusic("long", false, 0.0f);
    EXPECT_TRUE(manager.IsMusicPlaying("track")) << "music off keeps the previous track";
    EXPECT_EQ(Voices(), 1u) << "and does not stop it";
    // The track kept sounding with music off, so it has to be stopped before the silence after
    // ResumeMusic means anything.
    manager.StopMusic();
    manager.ResumeMusic();
    EXPECT_EQ(Voices(), 0u);
}

TEST_F(SoundManagerTest, UnreadableClipIsSkippedWithOneWarning) {
    engine::LogCapture log;
    // The missing clip comes first, to show that registration carries on past it, unlike after a
    // duplicate name.
    SoundManager& manager = Manager({"sounds/missing.wav", "sounds/short.wav"});
    EXPECT_EQ(log.Count(engine::LogLevel::Warning, "sounds/missing.wav"), 1u);
    manager.PlaySfx("short");
    EXPECT_EQ(Voices(), 1u);
}

TEST_F(SoundManagerTest, DuplicateNameEndsTheRegistrationAtThatClip) {
    engine::LogCapture log;
    // The key is the file name without folder or extension, so the two different files both ask
    // for "short".
    SoundManager& manager =
        Manager({"sounds/short.wav", "sounds/other/short.wav", "sounds/long.wav"});
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "two clips are named 'short'"));
    manager.PlaySfx("short");
    EXPECT_EQ(Voices(), 1u);
    manager.PlaySfx("long");
    EXPECT_EQ(Voices(), 1u) << "clips after the duplicate are not registered";
}

TEST_F(SoundManagerTest, CreatedOnDemandWithItsTwoSources) {
    SoundManager* manager = SoundManager::Instance();
    ASSERT_NE(manager, nullptr);
    EXPECT_EQ(manager->GetComponents<engine::AudioSource>().size(), 2u);
    EXPECT_NE(manager->sfxPlayer(), manager->musicPlayer());
}

}  // namespace
}  // namespace Corvane
