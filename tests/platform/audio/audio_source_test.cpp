/*
 * Plays real WAV files from a temporary resources folder through AudioSource, with the null
 * backend in place of a sound device. The fixture writes the files, points Resources at them and
 * then makes the world. The tests move time on with RunFrames, at 60 frames to the second, and
 * read the outcome from isPlaying and from the mixer's voice count. Those two can differ, since a
 * delayed source counts as playing before it has a voice.
 */
#include "platform/audio/audio_source.h"

#include <filesystem>
#include <string>

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/audio/audio_backend.h"
#include "platform/audio/null/null_backend.h"
#include "platform/core/log.h"
#include "platform/core/resources.h"
#include "platform/core/statics.h"
#include "platform/core/world.h"

#include "tests/support/wav_fixture.h"

namespace engine {
namespace {

// A resources folder with a 0.5 s tone, on the null backend, in a world on the headless clock.
class AudioSourceTest : public ::testing::Test {
protected:
    void SetUp() override {
        Statics::ResetAll();
        // The process id keeps test processes that run side by side out of each other's folder.
        root_ = std::filesystem::temp_directory_path() /
                ("noughts-audio-" + std::to_string(::getpid()));
        std::filesystem::create_directories(root_ / "sounds");
        audio::testing::WriteSine(root_ / "sounds" / "tone.wav", 0.5, 440);
        std::ofstream(root_ / "sounds" / "broken.wav") << "not a sound";
        // Neither is read: a FIFO would block the frame for ever.
        EXPECT_EQ(::mkfifo((root_ / "sounds" / "pipe.wav").c_str(), 0600), 0);
        std::filesystem::create_directories(root_ / "sounds" / "folder.wav");
        // Has to be read before SetRoot replaces it; TearDown puts it back for the tests that
        // follow.
        previousRoot_ = Resources::root();
        Resources::SetRoot(root_.string());
        world_ = std::make_unique<World>();
    }
    void TearDown() override {
        // The world goes first, so that its sources are destroyed while the resources root and the
        // folder are still in place.
        world_.reset();
        Resources::SetRoot(previousRoot_);
        std::filesystem::remove_all(root_);
        Statics::ResetAll();
    }

    // Makes a speaker with the tone as its clip. The world owns the source, so the reference is
    // good for as long as the object lives. If loading fails, the failure is recorded and the
    // source gets a null clip.
    AudioSource& Source() {
        AudioSource& source = world_->CreateObject("Speaker").AddComponent<AudioSource>();
        const Result<AudioClipRef> clip = AudioClip::Load("sounds/tone.wav");
        EXPECT_TRUE(clip) << clip.error();
        source.SetClip(clip ? *clip : nullptr);
        return source;
    }

    std::filesystem::path root_;
    std::string previousRoot_;
    std::unique_ptr<World> world_;
};

TEST_F(AudioSourceTest, ClipKnowsItsNameAndLength) {
    const AudioClipRef clip = AudioClip::Load("sounds/tone.wav").value();
    EXPECT_EQ(clip->name(), "tone");
    EXPECT_NEAR(clip->length(), 0.5f, 1e-3);
    // Compares the references, not the samples: the second load has to hand out the same clip.
    EXPECT_EQ(AudioClip::Load("sounds/tone.wav").value(), clip) << "decoded once";
}

TEST_F(AudioSourceTest, UnreadableClipsNameTheFileAndTheReason) {
    const std::string cannotRead = ": cannot read " + root_.string() + "/sounds/";
    const struct {
        const char* path;
        std::string message;
    } cases[] = {
        {"sounds/missing.wav", "cannot load the sound 'sounds/missing.wav': no such file"},
        {"sounds/broken.wav", "cannot load the sound 'sounds/broken.wav': not a WAV file"},
        {"../outside.wav", "cannot load the sound '../outside.wav': not a resource name"},
        {"sounds/pipe.wav", "cannot load the sound 'sounds/pipe.wav'" + cannotRead +
                                "pipe.wav: it is a FIFO, not a regular file"},
        {"sounds/folder.wav", "cannot load the sound 'sounds/folder.wav'" + cannotRead +
                                  "folder.wav: it is a folder, not a regular file"},
    };
    for (const auto& c : cases) {
        const Result<AudioClipRef> clip = AudioClip::Load(c.path);
        EXPECT_FALSE(clip);
        EXPECT_EQ(clip.error(), c.message);
    }
    // A source whose file cannot be read warns once and stays silent.
    LogCapture log;
    SceneObject& object = world_->CreateObject("Speaker", nullptr);
    // The object is switched off before the component is added, so that clipPath and playOnAwake
    // are set by the time activation wakes the source.
    object.SetActive(false);
    AudioSource& source = object.AddComponent<AudioSource>();
    source.clipPath = "sounds/missing.wav";
    source.playOnAwake = true;
    object.SetActive(true);
    EXPECT_EQ(log.Count(LogLevel::Warning, "sounds/missing.wav"), 1u);
    EXPECT_FALSE(source.isPlaying());
}

// The own clip plays for its length over the pitch, on the world's clock.
TEST_F(AudioSourceTest, PlayLastsTheClipsLengthAtItsPitch) {
    AudioSource& source = Source();
    // 0.5 s at pitch 2 lasts 0.25 s, or 15 frames; the checks fall at frames 12 and 18.
    source.SetPitch(2.0f);
    source.Play();
    world_->RunFrames(12);  // 0.2 s
    EXPECT_TRUE(source.isPlaying());
    world_->RunFrames(6);  // 0.3 s: past 0.25 s
    EXPECT_FALSE(source.isPlaying());
}

TEST_F(AudioSourceTest, PlayDelayedStartsAfterTheDelayAndLoops) {
    AudioSource& source = Source();
    // The delay is 30 frames. After 20 there is no voice in the mixer yet, and after 32 there is
    // one.
    source.PlayDelayed(0.5f);
    source.SetLoop(true);
    EXPECT_TRUE(source.isPlaying()) << "waiting counts as playing";
    world_->RunFrames(20);
    EXPECT_EQ(audio::CurrentBackend().mixer().voiceCount(), 0u);
    world_->RunFrames(12);
    EXPECT_EQ(audio::CurrentBackend().mixer().voiceCount(), 1u);
    // Two seconds, four times the clip's length, so a source that did not loop would have ended.
    world_->RunFrames(120);
    EXPECT_TRUE(source.isPlaying()) << "looping";
    source.Stop();
    EXPECT_FALSE(source.isPlaying());
    EXPECT_EQ(audio::CurrentBackend().mixer().voiceCount(), 0u);
}

TEST_F(AudioSourceTest, OneShotsPlayOverTheClipAndGoWithTheSource) {
    AudioSource& source = Source();
    source.Play();
    source.PlayOneShot(*source.clip());
    source.PlayOneShot(*source.clip());
    // One voice for the clip and one for each one-shot.
    EXPECT_EQ(audio::CurrentBackend().mixer().voiceCount(), 3u);
    source.object().SetActive(false);
    EXPECT_EQ(audio::CurrentBackend().mixer().voiceCount(), 0u) << "a disabled source is silent";
    source.PlayOneShot(*source.clip());
    EXPECT_EQ(audio::CurrentBackend().mixer().voiceCount(), 0u);
}

TEST_F(AudioSourceTest, PauseHoldsEverything) {
    AudioSource& source = Source();
    source.Play();
    audio::SetPaused(true);
    // One second, twice the clip's length. If the pause did not hold the source's own clock,
    // isPlaying would be false by now.
    world_->RunFrames(60);
    EXPECT_TRUE(source.isPlaying());
    audio::SetPaused(false);
    // 40 frames are about 0.67 s, enough for the whole clip even if none of it had been played
    // before the pause.
    world_->RunFrames(40);
    EXPECT_FALSE(source.isPlaying());
}

}  // namespace
}  // namespace engine
