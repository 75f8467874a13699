// The desktop audio backend on SDL2_mixer: SDL_mixer opens the sound card and decodes the files
// (WAV, OGG), converted once to the device's format; the voices are summed by our own mixer
// (mixer.h), which SDL_mixer calls from the device's thread in place of its music player. Pitch is
// the mixer's resampling, so a pitched effect really sounds higher or lower (docs/audio.md).
#pragma once

#include <memory>
#include <string>

#include "platform/audio/audio_backend.h"

namespace engine::audio {

// The desktop backend, or the reason no audio device opens (no sound card, SDL_AUDIODRIVER=dummy,
// a driver that fails): the caller then warns and goes on silent, on the null twin.
Result<std::unique_ptr<AudioBackend>> OpenSdlMixerBackend();

}  // namespace engine::audio
