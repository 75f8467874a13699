// What sound costs a frame: the sound manager with 16 pitched effects playing (the world's frame,
// its routines and the null backend's voices), a pitched request, and the mixing the desktop
// backend does on the device's thread for one frame of sound with 16 pitched voices.
#include <cmath>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "platform/audio/audio_backend.h"
#include "platform/audio/mixer.h"
#include "platform/core/resources.h"
#include "platform/core/statics.h"
#include "platform/core/world.h"
#include "platform/storage/file_store.h"
#include "platform/storage/settings_store.h"

#include "game/device/sound_manager.h"

namespace {

constexpr int kVoices = 16;

// A world holding the sound manager with the game's clips, as the boot scene does.
struct SoundWorld {
    SoundWorld() {
        engine::Statics::ResetAll();
        engine::storage::SetDataFiles(std::make_shared<engine::storage::MemoryFileStore>());
        engine::Resources::SetRoot(std::string(NOUGHTS_SOURCE_DIR) + "/resources");
        world = std::make_unique<engine::World>();
        engine::SceneObject& holder = world->CreateObject("SoundManager");
        holder.SetActive(false);
        manager = &holder.AddComponent<Corvane::SoundManager>();
        manager->clips = {"sounds/music.wav", "sounds/kick.wav"};
        holder.SetActive(true);
    }
    ~SoundWorld() {
        world.reset();
        engine::Statics::ResetAll();
    }

    std::unique_ptr<engine::World> world;
    Corvane::SoundManager* manager = nullptr;
};

float PitchOf(int i) {
    return 0.8f + 0.05f * static_cast<float>(i);
}

// The effects are the 8 s music clip at 16 pitches, so every measured frame has all 16 playing and
// their sources out of the pool, waiting for their return; "playing:0" is the same world silent.
void SoundManagerFrameWith16PitchedEffects(benchmark::State& state) {
    std::optional<SoundWorld> sound(std::in_place);
    const bool playing = state.range(0) != 0;
    const auto fill = [&] {
        for (int i = 0; playing && i < kVoices; ++i)
            sound->manager->PlaySfx("music", PitchOf(i));
    };
    fill();
    int frames = 0;
    for (auto _ : state) {
        sound->world->RunFrame();
        // Start again before the shortest effect (8 s at pitch 1.55, 310 frames) can end.
        if (++frames == 240) {
            state.PauseTiming();
            sound.reset();
            sound.emplace();
            fill();
            frames = 0;
            state.ResumeTiming();
        }
    }
    state.counters["voices"] =
        static_cast<double>(engine::audio::CurrentBackend().mixer().voiceCount());
}
BENCHMARK(SoundManagerFrameWith16PitchedEffects)->ArgName("playing")->Arg(0)->Arg(1);

// One pitched request from a pool that has idle sources: take one, set its pitch, start the
// voice, schedule its return.
void PitchedRequest(benchmark::State& state) {
    SoundWorld sound;
    for (int i = 0; i < kVoices; ++i)
        sound.manager->PlaySfx("kick", PitchOf(i));
    sound.world->RunFrames(30);  // the 0.25 s clips have ended: 16 idle sources
    int requests = 0;
    for (auto _ : state) {
        sound.manager->PlaySfx("kick", 1.2f);
        if (++requests == kVoices) {
            state.PauseTiming();
            sound.world->RunFrames(30);
            requests = 0;
            state.ResumeTiming();
        }
    }
}
BENCHMARK(PitchedRequest);

// The desktop backend's work for one 60 Hz frame of sound (735 stereo frames at 44.1 kHz) with 16
// pitched voices of a decoded two-second stereo clip.
void MixOneFrameOf16PitchedVoices(benchmark::State& state) {
    auto clip = std::make_shared<engine::audio::ClipData>();
    clip->rate = 44100;
    clip->channels = 2;
    clip->frames = 2 * 44100;
    clip->samples.resize(static_cast<std::size_t>(clip->frames) * 2);
    std::mt19937 random(1);
    std::uniform_real_distribution<float> noise(-0.5f, 0.5f);
    for (float& s : clip->samples)
        s = noise(random);
    engine::audio::Mixer mixer(44100);
    for (int i = 0; i < kVoices; ++i)
        mixer.Play(clip, PitchOf(i), 0.5f, true);
    std::vector<float> out(735 * 2);
    for (auto _ : state) {
        std::fill(out.begin(), out.end(), 0.0f);
        mixer.MixInto(out.data(), 735);
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(MixOneFrameOf16PitchedVoices);

}  // namespace
