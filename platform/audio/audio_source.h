// The AudioSource component: plays its own clip (now, or after a delay on the world's clock, once
// or looping) and any number of one-shots over it, all at the source's pitch and volume. A source
// that is disabled or destroyed goes silent.
#pragma once

#include <string>
#include <vector>

#include "platform/audio/audio_clip.h"
#include "platform/audio/mixer.h"
#include "platform/core/component.h"

namespace engine {

class AudioSource : public Behaviour {
public:
    // Editor-set: the clip's resource path ("sounds/music.wav"), loaded when the source wakes.
    std::string clipPath;
    bool playOnAwake = false;

    void SetClip(AudioClipRef clip) { clip_ = std::move(clip); }
    const AudioClipRef& clip() const { return clip_; }

    // Plays `clip` once from its start, over whatever the source plays; Stop ends it too.
    void PlayOneShot(const AudioClip& clip, float volumeScale = 1.0f);
    // Starts the own clip from its start (restarting it if it plays). Without a clip: nothing.
    void Play();
    // Starts the own clip after `seconds` of the world's unscaled time (now for 0 or less).
    void PlayDelayed(float seconds);
    // Ends the own clip, a pending delayed start and every one-shot.
    void Stop();
    // The own clip sounds, or waits for its delayed start (one-shots do not count).
    bool isPlaying() const;

    bool loop() const { return loop_; }
    void SetLoop(bool loop);
    // 1 is the clip's own pitch; 2 an octave up (and half as long). Kept within the mixer's range.
    float pitch() const { return pitch_; }
    void SetPitch(float pitch);
    float volume() const { return volume_; }
    void SetVolume(float volume);

    void Awake() override;
    void OnDisable() override;
    void OnDestroy() override;

    // Called by the AudioSystem each frame while a delayed start is pending.
    void StartIfDue(double now);
    bool waiting() const { return startAt_ >= 0; }

private:
    void StopVoices();
    void Forget();

    AudioClipRef clip_;
    bool loop_ = false;
    float pitch_ = 1.0f;
    float volume_ = 1.0f;
    audio::VoiceId voice_ = audio::kNoVoice;
    std::vector<audio::VoiceId> oneShots_;
    double startAt_ = -1;  // world realtime of the delayed start; < 0: none
};

}  // namespace engine
