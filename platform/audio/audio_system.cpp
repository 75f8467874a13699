/*
 * Once per frame, moves the backend on by the time passed, then starts the sources whose delay is
 * over and forgets those that no longer wait. Sources enter the list through Schedule and leave it
 * only in this pass.
 */
#include "platform/audio/audio_system.h"

#include <algorithm>

#include "platform/audio/audio_backend.h"
#include "platform/audio/audio_source.h"
#include "platform/core/reflection.h"
#include "platform/core/time.h"
#include "platform/core/world.h"

namespace engine {

void AudioSystem::AfterUpdate() {
    const double now = Time::realtimeAsDouble();
    // The first frame only records the time. Advancing before the starts below keeps this frame's
    // time from being taken off voices that begin now.
    if (lastTime_ >= 0 && now > lastTime_)
        audio::CurrentBackend().Advance(now - lastTime_);
    lastTime_ = now;
    // By index: a start may schedule another source.
    for (std::size_t i = 0; i < waiting_.size(); ++i) {
        if (AudioSource* source = waiting_[i].get())
            source->StartIfDue(now);
    }
    std::erase_if(waiting_, [](const Ref<AudioSource>& source) {
        return source.get() == nullptr || !source.get()->waiting();
    });
}

void AudioSystem::Schedule(AudioSource& source) {
    // One entry per source is enough, since a repeated delay only changes the source's own due
    // time.
    for (const Ref<AudioSource>& waiting : waiting_) {
        if (waiting.get() == &source)
            return;
    }
    waiting_.emplace_back(&source);
}

AudioSystem& AudioSystem::Of(World& world) {
    if (AudioSystem* system = world.GetSystem<AudioSystem>())
        return *system;
    return world.AddSystem<AudioSystem>();
}

void RegisterAudioTypes() {
    TypeRegistry::Register<AudioSource>("AudioSource")
        .Field("clip", &AudioSource::clipPath)
        .Field("playOnAwake", &AudioSource::playOnAwake);
}

}  // namespace engine
