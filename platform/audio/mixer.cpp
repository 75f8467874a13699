/*
 * Keeps the list of playing voices and adds them into an interleaved stereo buffer, or just moves
 * them on in time when there is no buffer. Each voice holds a fractional position in its clip and
 * a step, so pitch and differing sample rates both come down to the step's size. The public calls
 * on voices and pausing take the lock; Find and Step do not, and rely on their caller holding it.
 */
#include "platform/audio/mixer.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace engine::audio {

Mixer::Mixer(int outputRate) : outputRate_(outputRate > 0 ? outputRate : 44100) {}

// Clip frames to move per output frame: a 22050 Hz clip at pitch 1 on a 44100 Hz output steps by
// 0.5. NaN is replaced first because clamp would let it through.
double Mixer::StepFor(const ClipData& clip, float pitch) const {
    const float kept = std::clamp(std::isfinite(pitch) ? pitch : 1.0f, kMinPitch, kMaxPitch);
    return static_cast<double>(kept) * clip.rate / outputRate_;
}

VoiceId Mixer::Play(std::shared_ptr<const ClipData> clip, float pitch, float volume, bool loop) {
    if (!clip || clip->frames <= 0 || clip->rate <= 0)
        return kNoVoice;
    std::lock_guard guard(lock_);
    Voice voice;
    voice.id = nextId_++;
    // Skips the reserved id when the counter reaches it, so a real voice never looks like a failed
    // start.
    if (nextId_ == kNoVoice)
        ++nextId_;
    // Must come before the move below, which empties `clip`.
    voice.step = StepFor(*clip, pitch);
    voice.clip = std::move(clip);
    voice.volume = volume;
    voice.loop = loop;
    voices_.push_back(std::move(voice));
    return voices_.back().id;
}

// The pointer holds only under the lock and until the list changes.
Mixer::Voice* Mixer::Find(VoiceId voice) {
    for (Voice& v : voices_) {
        if (v.id == voice)
            return &v;
    }
    return nullptr;
}

const Mixer::Voice* Mixer::Find(VoiceId voice) const {
    return const_cast<Mixer*>(this)->Find(voice);
}

void Mixer::Stop(VoiceId voice) {
    std::lock_guard guard(lock_);
    std::erase_if(voices_, [voice](const Voice& v) { return v.id == voice; });
}

bool Mixer::IsPlaying(VoiceId voice) const {
    std::lock_guard guard(lock_);
    return voice != kNoVoice && Find(voice) != nullptr;
}

void Mixer::SetLoop(VoiceId voice, bool loop) {
    std::lock_guard guard(lock_);
    if (Voice* v = Find(voice))
        v->loop = loop;
}

void Mixer::SetPitch(VoiceId voice, float pitch) {
    std::lock_guard guard(lock_);
    if (Voice* v = Find(voice))
        v->step = StepFor(*v->clip, pitch);
}

void Mixer::SetVolume(VoiceId voice, float volume) {
    std::lock_guard guard(lock_);
    if (Voice* v = Find(voice))
        v->volume = volume;
}

std::size_t Mixer::voiceCount() const {
    std::lock_guard guard(lock_);
    return voices_.size();
}

void Mixer::SetPaused(bool paused) {
    std::lock_guard guard(lock_);
    paused_ = paused;
}

bool Mixer::paused() const {
    std::lock_guard guard(lock_);
    return paused_;
}

bool Mixer::Step(Voice& voice) {
    voice.position += voice.step;
    const auto frames = static_cast<double>(voice.clip->frames);
    if (voice.position < frames)
        return true;
    if (!voice.loop)
        return false;
    // Keeps the overshoot so a loop stays in time: in a 100-frame clip, 99.5 plus a step of 1 goes
    // on at 0.5.
    voice.position = std::fmod(voice.position, frames);
    return true;
}

void Mixer::MixInto(float* out, std::size_t frames) {
    Run(out, frames);
}

void Mixer::Advance(std::size_t frames) {
    Run(nullptr, frames);
}

void Mixer::Run(float* out, std::size_t frames) {
    std::lock_guard guard(lock_);
    // A pause leaves the buffer untouched and the voices in place, so they still count as playing.
    if (paused_)
        return;
    for (Voice& voice : voices_) {
        const ClipData& clip = *voice.clip;
        // A clip without samples still has a length, so it runs its time silently.
        const bool audible = out != nullptr && !clip.samples.empty();
        if (!audible) {
            // Whole frames at once: the same end as stepping, without the per-frame loop.
            voice.position += voice.step * static_cast<double>(frames);
            const auto length = static_cast<double>(clip.frames);
            if (voice.position >= length) {
                if (voice.loop)
                    voice.position = std::fmod(voice.position, length);
                else
                    voice.clip = nullptr;
            }
            continue;
        }
        const std::size_t channels = clip.channels == 1 ? 1 : 2;
        const std::size_t last = static_cast<std::size_t>(clip.frames) - 1;
        for (std::size_t i = 0; i < frames; ++i) {
            // Linear interpolation between the two clip frames around the position: the pitch
            // resamples the clip, so a higher pitch is shorter as well as higher.
            const auto index = static_cast<std::size_t>(voice.position);
            const float t = static_cast<float>(voice.position - static_cast<double>(index));
            std::size_t next = index + 1;
            // Past the last frame a loop blends towards its first frame, which joins the seam; a
            // single play holds the last one.
            if (next > last)
                next = voice.loop ? 0 : last;
            const float* a = &clip.samples[index * channels];
            const float* b = &clip.samples[next * channels];
            const float left = a[0] + (b[0] - a[0]) * t;
            const float right = channels == 1 ? left : a[1] + (b[1] - a[1]) * t;
            // Adds to what the buffer holds, so the caller provides 2 * frames floats with their
            // starting values.
            out[2 * i] += left * voice.volume;
            out[2 * i + 1] += right * voice.volume;
            if (!Step(voice)) {
                // An emptied clip marks the voice as ended; removal waits until after the loop,
                // which erasing would break.
                voice.clip = nullptr;
                break;
            }
        }
    }
    std::erase_if(voices_, [](const Voice& v) { return v.clip == nullptr; });
}

}  // namespace engine::audio
