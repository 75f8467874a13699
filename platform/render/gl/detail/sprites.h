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

    struct Sprite {
        unsigned int texture = 0;
        int width = 1;
        int height = 1;
    };

    const Sprite& Get(const std::string& name);

private:
    std::string folder_;
    Sprite placeholder_;
    std::unordered_map<std::string, Sprite> sprites_;
};

}  // namespace engine::gl
