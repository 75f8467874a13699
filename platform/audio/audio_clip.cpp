#include "platform/audio/audio_clip.h"

#include <filesystem>
#include <map>
#include <utility>

#include "platform/audio/audio_backend.h"
#include "platform/core/resources.h"
#include "platform/core/statics.h"

namespace engine {

namespace {

// Per backend as well as per path: a clip decoded for one backend does not play on another.
struct CacheKey {
    const audio::AudioBackend* backend;
    std::string path;
    auto operator<=>(const CacheKey&) const = default;
};

std::map<CacheKey, AudioClipRef>& Cache() {
    static std::map<CacheKey, AudioClipRef> cache;
    static const StaticReset reset([] { cache.clear(); });
    return cache;
}

}  // namespace

AudioClip::AudioClip(std::string name, std::shared_ptr<const audio::ClipData> data)
    : name_(std::move(name)), data_(std::move(data)) {}

Result<AudioClipRef> AudioClip::Load(std::string_view resourcePath) {
    const std::string path(resourcePath);
    if (!Resources::IsSafeName(path) || path.empty()) {
        return Failure{"cannot load the sound '" + path + "': not a resource name"};
    }
    audio::AudioBackend& backend = audio::CurrentBackend();
    auto& cache = Cache();
    const CacheKey key{&backend, path};
    if (const auto found = cache.find(key); found != cache.end())
        return found->second;
    // Read here, within its bound and never from a FIFO or a device, so that no backend has to.
    const FileRead file = Resources::Read(path, kSoundLimit);
    if (file.outcome == FileRead::Outcome::Missing) {
        return Failure{"cannot load the sound '" + path + "': no such file"};
    }
    if (!file.ok()) {
        return Failure{"cannot load the sound '" + path + "': " + file.problem};
    }
    Result<std::shared_ptr<const audio::ClipData>> data = backend.Decode(file.text);
    if (!data) {
        return Failure{"cannot load the sound '" + path + "': " + data.error()};
    }
    auto clip = std::make_shared<const AudioClip>(std::filesystem::path(path).stem().string(),
                                                  *std::move(data));
    cache.emplace(key, clip);
    return AudioClipRef(std::move(clip));
}

}  // namespace engine
