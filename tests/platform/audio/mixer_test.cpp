/*
 * Runs the mixer with no device and no clock: its time passes by the number of frames that MixInto
 * or Advance is asked for. The clips are sines computed here at the mixer's own rate, so at pitch
 * 1 one clip frame makes one output frame. Output is interleaved stereo, hence the index 2 * i for
 * the left sample of frame i. The tests judge it by its frequency, by single samples and by which
 * voices still play.
 */
#include "platform/audio/mixer.h"

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace engine::audio {
namespace {

constexpr int kRate = 44100;

// One second of a mono sine at `hz`.
std::shared_ptr<const ClipData> Sine(double hz, double seconds = 1.0) {
    auto clip = std::make_shared<ClipData>();
    clip->rate = kRate;
    clip->channels = 1;
    clip->frames = static_cast<std::int64_t>(seconds * kRate);
    clip->samples.resize(static_cast<std::size_t>(clip->frames));
    for (std::size_t i = 0; i < clip->samples.size(); ++i)
        clip->samples[i] =
            static_cast<float>(0.5 * std::sin(2 * M_PI * hz * static_cast<double>(i) / kRate));
    return clip;
}

// Rising zero crossings of the left channel, per second of output.
double Frequency(const std::vector<float>& stereo, std::size_t frames) {
    // 110 crossings in 11025 frames give 110 * 44100 / 11025 = 440 Hz.
    int crossings = 0;
    for (std::size_t i = 1; i < frames; ++i)
        crossings += stereo[2 * (i - 1)] < 0 && stereo[2 * i] >= 0;
    return crossings * static_cast<double>(kRate) / static_cast<double>(frames);
}

struct PitchCase {
    float pitch;
    double heardHz;
    // The clip's 44100 frames divided by the pitch, so 22050 at pitch 2.
    std::size_t lastsFrames;
};

class MixerPitch : public ::testing::TestWithParam<PitchCase> {};

// The pitch resamples: the tone moves by the pitch and the clip lasts its length over the pitch.
TEST_P(MixerPitch, ChangesTheToneAndTheLength) {
    const PitchCase c = GetParam();
    Mixer mixer(kRate);
    const VoiceId voice = mixer.Play(Sine(440), c.pitch, 1.0f, false);
    // A quarter of a second, in which one crossing counts for 4 Hz; the tolerance of 8 Hz below is
    // thus two crossings.
    const std::size_t window = kRate / 4;
    std::vector<float> out(2 * window, 0.0f);
    mixer.MixInto(out.data(), window);
    EXPECT_NEAR(Frequency(out, window), c.heardHz, 8.0);
    // The window has been played already. This stops two frames short of the expected end, and the
    // next four frames pass it by two.
    mixer.Advance(c.lastsFrames - window - 2);
    EXPECT_TRUE(mixer.IsPlaying(voice));
    mixer.Advance(4);
    EXPECT_FALSE(mixer.IsPlaying(voice));
}

INSTANTIATE_TEST_SUITE_P(Pitches, MixerPitch,
                         ::testing::Values(PitchCase{1.0f, 440, kRate},
                                           PitchCase{2.0f, 880, kRate / 2},
                                           PitchCase{0.5f, 220, 2 * kRate}),
                         [](const ::testing::TestParamInfo<PitchCase>& param) {
                             // A test name cannot hold a decimal point, so pitch 0.5 becomes
                             // Pitch50.
                             return "Pitch" +
                                    std::to_string(static_cast<int>(param.param.pitch * 100));
                         });

TEST(Mixer, LoopingVoicePlaysUntilItsLoopIsClearedThenEnds) {
    Mixer mixer(kRate);
    const VoiceId voice = mixer.Play(Sine(440, 0.1), 1.0f, 1.0f, true);
    mixer.Advance(kRate);
    EXPECT_TRUE(mixer.IsPlaying(voice));
    mixer.SetLoop(voice, false);
    // One full length of the 0.1 s clip, which is enough to reach its end from wherever the loop
    // stood.
    mixer.Advance(kRate / 10);
    EXPECT_FALSE(mixer.IsPlaying(voice));
}

TEST(Mixer, PausedMixerIsSilentAndHoldsItsVoices) {
    Mixer mixer(kRate);
    const VoiceId voice = mixer.Play(Sine(440, 0.1), 1.0f, 1.0f, false);
    mixer.SetPaused(true);
    // One second, ten times the voice's length, so a voice that ran on during the pause would be
    // over.
    std::vector<float> out(2 * kRate, 0.0f);
    mixer.MixInto(out.data(), kRate);
    for (float s : out)
        ASSERT_EQ(s, 0.0f);
    EXPECT_TRUE(mixer.IsPlaying(voice));
    mixer.SetPaused(false);
    mixer.MixInto(out.data(), kRate);
    EXPECT_FALSE(mixer.IsPlaying(voice));
    EXPECT_NE(out[200], 0.0f);
}

TEST(Mixer, VoicesAddUpAndStopAlone) {
    Mixer mixer(kRate);
    const auto clip = Sine(440);
    const VoiceId a = mixer.Play(clip, 1.0f, 1.0f, false);
    const VoiceId b = mixer.Play(clip, 1.0f, 0.5f, false);
    std::vector<float> out(2 * 100, 0.0f);
    mixer.MixInto(out.data(), 100);
    // The left sample of frame 50: volumes 1.0 and 0.5 of the same clip add up to 1.5 times its
    // sample.
    EXPECT_NEAR(out[2 * 50], 1.5f * clip->samples[50], 1e-5);
    mixer.Stop(a);
    EXPECT_FALSE(mixer.IsPlaying(a));
    EXPECT_TRUE(mixer.IsPlaying(b));
    EXPECT_EQ(mixer.voiceCount(), 1u);
    EXPECT_EQ(mixer.Play(std::make_shared<ClipData>(), 1.0f, 1.0f, false), kNoVoice);
}

}  // namespace
}  // namespace engine::audio
