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

AudioClipRef AudioClip::Load(std::string_view resourcePath, std::string& error) {
    const std::string path(resourcePath);
    if (!Resources::IsSafeName(path) || path.empty()) {
        error = "cannot load the sound '" + path + "': not a resource name";
        return nullptr;
    }
    audio::AudioBackend& backend = audio::CurrentBackend();
    auto& cache = Cache();
    const CacheKey key{&backend, path};
    if (const auto found = cache.find(key); found != cache.end())
        return found->second;
    const std::filesystem::path file = std::filesystem::path(Resources::root()) / path;
    std::string why;
    std::shared_ptr<const audio::ClipData> data = backend.Decode(file, why);
    if (!data) {
        error = "cannot load the sound '" + path + "': " + why;
        return nullptr;
    }
    auto clip = std::make_shared<const AudioClip>(file.stem().string(), std::move(data));
    cache.emplace(key, clip);
    return clip;
}

}  // namespace engine
