// The software mixer under every audio backend: voices of decoded clips, each with its own pitch
// (played by resampling: a voice steps through its clip pitch times as fast), volume and loop flag,
// summed into stereo frames at the output rate. The desktop backend feeds it to the sound card from
// the device's thread; the null backend only moves its voices on with the world's clock, so that a
// headless run knows what is playing without producing a sound.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace engine::audio {

// A decoded clip: interleaved frames of one or two channels at `rate`. `samples` may be empty for a
// backend that never produces sound (it still knows the length).
struct ClipData {
    int rate = 44100;
    int channels = 2;
    std::int64_t frames = 0;
    std::vector<float> samples;

    double seconds() const { return rate > 0 ? static_cast<double>(frames) / rate : 0.0; }
};

using VoiceId = std::uint32_t;
inline constexpr VoiceId kNoVoice = 0;

// Thread-safe: the device's thread mixes while the main thread starts and stops voices.
class Mixer {
public:
    // Pitches are kept within this range (a pitch of 0 would never end).
    static constexpr float kMinPitch = 0.05f;
    static constexpr float kMaxPitch = 4.0f;

    explicit Mixer(int outputRate);

    int outputRate() const { return outputRate_; }

    // A new voice from the clip's start; kNoVoice for an empty clip.
    VoiceId Play(std::shared_ptr<const ClipData> clip, float pitch, float volume, bool loop);
    void Stop(VoiceId voice);
    // Still sounding: started and not yet at its end (a looping voice never is). Paused voices are
    // still playing.
    bool IsPlaying(VoiceId voice) const;
    void SetLoop(VoiceId voice, bool loop);
    void SetPitch(VoiceId voice, float pitch);
    void SetVolume(VoiceId voice, float volume);
    std::size_t voiceCount() const;

    // While paused, mixing gives silence and no voice moves on.
    void SetPaused(bool paused);
    bool paused() const;

    // Adds `frames` stereo frames (left, right) of every voice to `out` and moves the voices on.
    void MixInto(float* out, std::size_t frames);
    // Moves the voices on by `frames` output frames without producing anything.
    void Advance(std::size_t frames);

private:
    struct Voice {
        VoiceId id = kNoVoice;
        std::shared_ptr<const ClipData> clip;
        double position = 0;  // in clip frames
        double step = 1;      // clip frames per output frame
        float volume = 1;
        bool loop = false;
    };

    Voice* Find(VoiceId voice);
    const Voice* Find(VoiceId voice) const;
    double StepFor(const ClipData& clip, float pitch) const;
    // Moves one voice on by one output frame; false once it has ended.
    static bool Step(Voice& voice);
    void Run(float* out, std::size_t frames);

    int outputRate_;
    mutable std::mutex lock_;
    std::vector<Voice> voices_;
    VoiceId nextId_ = 1;
    bool paused_ = false;
};

}  // namespace engine::audio
