/*
 * Keeps the one backend the whole engine plays through, and passes pausing on to its mixer. The
 * slot is filled on demand, so a caller gets a working backend even when none was installed.
 */
#include "platform/audio/audio_backend.h"

#include <utility>

#include "platform/audio/null/null_backend.h"
#include "platform/core/statics.h"

namespace engine::audio {

namespace {

std::unique_ptr<AudioBackend>& Installed() {
    static std::unique_ptr<AudioBackend> backend;
    static const StaticReset reset([] { backend.reset(); });
    return backend;
}

}  // namespace

// The old backend goes with its mixer, so neither voices nor a pause carry over.
void InstallBackend(std::unique_ptr<AudioBackend> backend) {
    Installed() = backend ? std::move(backend) : std::make_unique<NullBackend>();
}

AudioBackend& CurrentBackend() {
    std::unique_ptr<AudioBackend>& backend = Installed();
    if (!backend)
        backend = std::make_unique<NullBackend>();
    return *backend;
}

void SetPaused(bool paused) {
    CurrentBackend().mixer().SetPaused(paused);
}

bool IsPaused() {
    return CurrentBackend().mixer().paused();
}

}  // namespace engine::audio
