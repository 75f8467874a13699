#include "platform/audio/sdl_mixer/sdl_mixer_backend.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

#include <SDL.h>
#include <SDL_mixer.h>

namespace engine::audio {

namespace {

constexpr int kRate = 44100;
constexpr int kChannels = 2;
// About 23 ms at 44.1 kHz: short enough that an effect is heard with its frame.
constexpr int kChunkFrames = 1024;

class SdlMixerBackend final : public AudioBackend {
public:
    SdlMixerBackend() : AudioBackend(kRate), scratch_(kChunkFrames * kChannels * 4) {}

    ~SdlMixerBackend() override {
        Mix_HookMusic(nullptr, nullptr);
        Mix_CloseAudio();
        Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }

    std::string_view name() const override { return "sdl_mixer"; }

    Result<std::shared_ptr<const ClipData>> Decode(std::string_view bytes) override {
        if (bytes.size() > static_cast<std::size_t>(INT_MAX)) {
            return Failure{"too large to decode"};
        }
        SDL_RWops* source = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
        // SDL_mixer closes the source, whether the decoding worked or not.
        Mix_Chunk* chunk = source ? Mix_LoadWAV_RW(source, 1) : nullptr;
        if (!chunk) {
            return Failure{Mix_GetError()};
        }
        // Opened as signed 16-bit stereo at kRate: SDL_mixer has converted the file to that.
        auto clip = std::make_shared<ClipData>();
        clip->rate = kRate;
        clip->channels = kChannels;
        const std::size_t samples = chunk->alen / sizeof(std::int16_t);
        clip->frames = static_cast<std::int64_t>(samples / kChannels);
        clip->samples.resize(samples);
        std::vector<std::int16_t> pcm(samples);
        std::memcpy(pcm.data(), chunk->abuf, samples * sizeof(std::int16_t));
        std::transform(pcm.begin(), pcm.end(), clip->samples.begin(),
                       [](std::int16_t s) { return static_cast<float>(s) / 32768.0f; });
        Mix_FreeChunk(chunk);
        if (clip->frames == 0) {
            return Failure{"the file holds no sound"};
        }
        return std::shared_ptr<const ClipData>(std::move(clip));
    }

    void Open() { Mix_HookMusic(&SdlMixerBackend::Fill, this); }

    double deviceSeconds() const override {
        return static_cast<double>(mixedFrames_.load(std::memory_order_relaxed)) / kRate;
    }

private:
    // On the device's thread.
    static void Fill(void* self, Uint8* stream, int bytes) {
        static_cast<SdlMixerBackend*>(self)->FillStream(stream, bytes);
    }

    void FillStream(Uint8* stream, int bytes) {
        const std::size_t samples = static_cast<std::size_t>(bytes) / sizeof(std::int16_t);
        // The device asks for what it opened with; a larger request than planned still mixes
        // whole (this allocation only happens then).
        if (scratch_.size() < samples)
            scratch_.resize(samples);
        std::fill_n(scratch_.begin(), samples, 0.0f);
        mixer().MixInto(scratch_.data(), samples / kChannels);
        auto* out = reinterpret_cast<std::int16_t*>(stream);
        for (std::size_t i = 0; i < samples; ++i) {
            const float s = std::clamp(scratch_[i], -1.0f, 1.0f);
            out[i] = static_cast<std::int16_t>(s * 32767.0f);
        }
        mixedFrames_.fetch_add(static_cast<std::int64_t>(samples / kChannels),
                               std::memory_order_relaxed);
    }

    std::vector<float> scratch_;
    std::atomic<std::int64_t> mixedFrames_{0};
};

}  // namespace

Result<std::unique_ptr<AudioBackend>> OpenSdlMixerBackend() {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        return Failure{std::string("no audio device: ") + SDL_GetError()};
    }
    // The dummy driver opens, but nothing is ever heard: the same as no device.
    const char* driver = SDL_GetCurrentAudioDriver();
    if (driver && std::string_view(driver) == "dummy") {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return Failure{"no audio device (SDL's dummy audio driver)"};
    }
    Mix_Init(MIX_INIT_OGG);
    if (Mix_OpenAudioDevice(kRate, AUDIO_S16SYS, kChannels, kChunkFrames, nullptr, 0) != 0) {
        std::string why = std::string("no audio device: ") + Mix_GetError();
        Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return Failure{std::move(why)};
    }
    auto backend = std::make_unique<SdlMixerBackend>();
    backend->Open();
    return std::unique_ptr<AudioBackend>(std::move(backend));
}

}  // namespace engine::audio
