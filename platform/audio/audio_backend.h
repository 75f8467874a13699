// Where sound goes: a backend decodes clip files and plays the mixer's voices. app/ installs the
// desktop one (sdl_mixer/); until then, and in tests and headless runs, the null twin (null/) keeps
// time without a device.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/audio/mixer.h"
#include "platform/base/error.h"

namespace engine::audio {

class AudioBackend {
public:
    virtual ~AudioBackend() = default;
    AudioBackend(const AudioBackend&) = delete;
    AudioBackend& operator=(const AudioBackend&) = delete;

    // "sdl_mixer", "null".
    virtual std::string_view name() const = 0;
    // A whole sound file's bytes decoded; the failure's reason names nothing (the caller, which
    // read the file, adds it).
    virtual Result<std::shared_ptr<const ClipData>> Decode(std::string_view bytes) = 0;
    // Once per frame with the frame's unscaled seconds: a backend without a device moves its voices
    // on here; one with a device leaves that to the device's clock.
    virtual void Advance(double seconds) { (void)seconds; }
    // Seconds of sound the device has taken from the mixer since it opened, or a negative number
    // for a backend without a device. A run that must be heard as it happens can keep pace with it.
    virtual double deviceSeconds() const { return -1.0; }

    Mixer& mixer() { return mixer_; }

protected:
    explicit AudioBackend(int outputRate) : mixer_(outputRate) {}

private:
    Mixer mixer_;
};

// Installs the backend for the rest of the run (null: the null twin). Install before any clip is
// loaded: clips and voices belong to the backend that made them. The statics reset puts the null
// twin back.
void InstallBackend(std::unique_ptr<AudioBackend> backend);
AudioBackend& CurrentBackend();

// Pauses or resumes everything that plays (a window losing focus, the application paused).
void SetPaused(bool paused);
bool IsPaused();

}  // namespace engine::audio
