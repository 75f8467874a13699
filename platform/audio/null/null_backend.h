// The audio backend's null twin: no device, no sound. It reads the length of WAV files from their
// header (the only format it knows) and moves the mixer's voices on with the world's clock, so
// that what plays, and for how long, is the same as with a sound card.
#pragma once

#include "platform/audio/audio_backend.h"

namespace engine::audio {

class NullBackend final : public AudioBackend {
public:
    static constexpr int kRate = 44100;

    NullBackend() : AudioBackend(kRate) {}

    std::string_view name() const override { return "null"; }
    Result<std::shared_ptr<const ClipData>> Decode(std::string_view bytes) override;
    void Advance(double seconds) override;

private:
    double pending_ = 0;  // output frames not yet whole
};

// The format and length of a PCM WAV file's bytes, without its samples.
Result<ClipData> ReadWavHeader(std::string_view bytes);

}  // namespace engine::audio
