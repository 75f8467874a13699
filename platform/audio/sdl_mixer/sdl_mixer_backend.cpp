#include "platform/audio/sdl_mixer/sdl_mixer_backend.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include <SDL.h>
#include <SDL_mixer.h>

namespace engine::audio {

namespace {

// SDL_mixer is loaded when a device is opened, not linked: it brings some eighty shared libraries
// (decoders, sound servers) that the loader would otherwise map and initialise in every run,
// headless ones and tests included, which never play a sound. The name is the library's ABI
// version, the same for every SDL2_mixer 2.x.
constexpr const char* kMixerLibrary = "libSDL2_mixer-2.0.so.0";

// The few SDL_mixer functions the backend calls, looked up once in the loaded library.
struct MixerLibrary {
    decltype(&Mix_Init) Init = nullptr;
    decltype(&Mix_Quit) Quit = nullptr;
    decltype(&Mix_OpenAudioDevice) OpenAudioDevice = nullptr;
    decltype(&Mix_CloseAudio) CloseAudio = nullptr;
    decltype(&Mix_LoadWAV_RW) LoadWAV_RW = nullptr;
    decltype(&Mix_FreeChunk) FreeChunk = nullptr;
    decltype(&Mix_HookMusic) HookMusic = nullptr;
};

// Loads the library on the first call and keeps it for the process (SDL_mixer keeps global
// state, and a backend may be opened again); a later call gives the same table or the same
// reason it could not be loaded.
Result<const MixerLibrary*> LoadMixer() {
    static const Result<MixerLibrary> loaded = []() -> Result<MixerLibrary> {
        void* library = SDL_LoadObject(kMixerLibrary);
        if (!library) {
            return Failure{std::string("SDL_mixer cannot be loaded: ") + SDL_GetError()};
        }
        MixerLibrary mixer;
        bool complete = true;
        const auto find = [&](auto& function, const char* name) {
            function = reinterpret_cast<std::remove_reference_t<decltype(function)>>(
                SDL_LoadFunction(library, name));
            complete = complete && function != nullptr;
        };
        find(mixer.Init, "Mix_Init");
        find(mixer.Quit, "Mix_Quit");
        find(mixer.OpenAudioDevice, "Mix_OpenAudioDevice");
        find(mixer.CloseAudio, "Mix_CloseAudio");
        find(mixer.LoadWAV_RW, "Mix_LoadWAV_RW");
        find(mixer.FreeChunk, "Mix_FreeChunk");
        find(mixer.HookMusic, "Mix_HookMusic");
        if (!complete) {
            const std::string why = SDL_GetError();
            SDL_UnloadObject(library);
            return Failure{std::string(kMixerLibrary) + " lacks a function the game needs: " + why};
        }
        return mixer;
    }();
    if (!loaded) {
        return Failure{loaded.error()};
    }
    return &*loaded;
}

constexpr int kRate = 44100;
constexpr int kChannels = 2;
// About 23 ms at 44.1 kHz: short enough that an effect is heard with its frame.
constexpr int kChunkFrames = 1024;

class SdlMixerBackend final : public AudioBackend {
public:
    explicit SdlMixerBackend(const MixerLibrary& mix)
        : AudioBackend(kRate), mix_(mix), scratch_(kChunkFrames * kChannels * 4) {}

    ~SdlMixerBackend() override {
        mix_.HookMusic(nullptr, nullptr);
        mix_.CloseAudio();
        mix_.Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }

    std::string_view name() const override { return "sdl_mixer"; }

    Result<std::shared_ptr<const ClipData>> Decode(std::string_view bytes) override {
        if (bytes.size() > static_cast<std::size_t>(INT_MAX)) {
            return Failure{"too large to decode"};
        }
        SDL_RWops* source = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
        // SDL_mixer closes the source, whether the decoding worked or not.
        Mix_Chunk* chunk = source ? mix_.LoadWAV_RW(source, 1) : nullptr;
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
        mix_.FreeChunk(chunk);
        if (clip->frames == 0) {
            return Failure{"the file holds no sound"};
        }
        return std::shared_ptr<const ClipData>(std::move(clip));
    }

    void Open() { mix_.HookMusic(&SdlMixerBackend::Fill, this); }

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

    const MixerLibrary& mix_;
    std::vector<float> scratch_;
    std::atomic<std::int64_t> mixedFrames_{0};
};

}  // namespace

Result<std::unique_ptr<AudioBackend>> OpenSdlMixerBackend() {
    const Result<const MixerLibrary*> mix = LoadMixer();
    if (!mix) {
        return Failure{"no audio: " + mix.error()};
    }
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        return Failure{std::string("no audio device: ") + SDL_GetError()};
    }
    // The dummy driver opens, but nothing is ever heard: the same as no device.
    const char* driver = SDL_GetCurrentAudioDriver();
    if (driver && std::string_view(driver) == "dummy") {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return Failure{"no audio device (SDL's dummy audio driver)"};
    }
    (*mix)->Init(MIX_INIT_OGG);
    if ((*mix)->OpenAudioDevice(kRate, AUDIO_S16SYS, kChannels, kChunkFrames, nullptr, 0) != 0) {
        std::string why = std::string("no audio device: ") + Mix_GetError();
        (*mix)->Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return Failure{std::move(why)};
    }
    auto backend = std::make_unique<SdlMixerBackend>(**mix);
    backend->Open();
    return std::unique_ptr<AudioBackend>(std::move(backend));
}

}  // namespace engine::audio
