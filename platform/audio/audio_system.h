// The audio system: runs the sources' delayed starts on the world's unscaled clock and lets the
// backend keep time. Added to a world by the first AudioSource that wakes in it (or by app/).
#pragma once

#include <vector>

#include "platform/core/ref.h"
#include "platform/core/system.h"

namespace engine {

class AudioSource;

class AudioSystem final : public System {
public:
    // After every behaviour's Update, so that a start asked for this frame is heard this frame.
    void AfterUpdate() override;

    void Schedule(AudioSource& source);
    // The system of the current world, added when there is none.
    static AudioSystem& Of(class World& world);

private:
    std::vector<Ref<AudioSource>> waiting_;
    double lastTime_ = -1;
};

// Registers AudioSource for scene and template files.
void RegisterAudioTypes();

}  // namespace engine
