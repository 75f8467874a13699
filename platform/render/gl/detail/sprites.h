#pragma once

#include <string>
#include <unordered_map>

namespace engine::gl {

// Sprite textures by name, loaded once from <folder>/<name>.png. A name that cannot be loaded (no
// such file, not a PNG, or a name that tries to leave the folder) gets a magenta-and-black
// checkerboard that nobody can mistake for art, and one warning naming the sprite and the reason.
// Needs a current GL context for its whole life.
class SpriteCache {
public:
    explicit SpriteCache(std::string folder);
    ~SpriteCache();
    SpriteCache(const SpriteCache&) = delete;
    SpriteCache& operator=(const SpriteCache&) = delete;

    unsigned int Texture(const std::string& name);
    unsigned int placeholder() const { return placeholder_; }

private:
    std::string folder_;
    unsigned int placeholder_ = 0;
    std::unordered_map<std::string, unsigned int> textures_;
};

}  // namespace engine::gl
