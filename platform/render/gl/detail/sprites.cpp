/*
 * Loads sprite images into GL textures on first use and keeps them until the cache is destroyed.
 * The constructor makes the placeholder texture first, because Get starts from it and falls back
 * to it when a name is refused or a file fails to load. Failures are stored like successes, so a
 * bad name is neither retried nor reported again.
 */
#include "platform/render/gl/detail/sprites.h"

#include <cstdint>
#include <utility>

#include <epoxy/gl.h>

#include "platform/core/log.h"
#include "platform/render/mesh_data.h"
#include "platform/render/png/png_file.h"

namespace engine::gl {

namespace {
// Leaves the new texture bound to GL_TEXTURE_2D, so a caller that draws must bind its own texture
// afterwards. Only level 0 is filled, which is why the filter must be one that uses no mipmaps.
GLuint MakeTexture(int width, int height, const std::uint8_t* rgba, GLint filter) {
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    return texture;
}

}  // namespace

SpriteCache::SpriteCache(std::string folder) : folder_(std::move(folder)) {
    std::uint8_t checker[4 * 4 * 4];
    for (int i = 0; i < 16; ++i) {
        const bool magenta = ((i % 4) + (i / 4)) % 2 == 0;
        const std::uint8_t value[4] = {std::uint8_t(magenta ? 255 : 0), 0,
                                       std::uint8_t(magenta ? 255 : 0), 255};
        std::copy(value, value + 4, checker + i * 4);
    }
    // The size is given as 1 by 1 although the texture is 4 by 4: it is used for proportions, and
    // these are square either way.
    placeholder_ = {MakeTexture(4, 4, checker, GL_NEAREST), 1, 1};
}

SpriteCache::~SpriteCache() {
    for (auto& [name, sprite] : sprites_) {
        // Names that failed share the placeholder's texture, which is deleted once, after the
        // loop.
        if (sprite.texture != placeholder_.texture) {
            glDeleteTextures(1, &sprite.texture);
        }
    }
    glDeleteTextures(1, &placeholder_.texture);
}

const SpriteCache::Sprite& SpriteCache::Get(const std::string& name) {
    if (auto found = sprites_.find(name); found != sprites_.end()) {
        return found->second;
    }
    Sprite sprite = placeholder_;
    if (!IsSafeResourceName(name)) {
        Log::Warning("sprite '" + name + "' is not a valid sprite name; drawing a placeholder");
    } else {
        const std::string path = folder_ + "/" + name + ".png";
        if (const Result<Image> image = LoadPng(path)) {
            sprite = {MakeTexture(image->width, image->height, image->rgba.data(), GL_LINEAR),
                      image->width, image->height};
        } else {
            Log::Warning("sprite '" + name + "' cannot be loaded (" + image.error() +
                         "); drawing a placeholder");
        }
    }
    // References to elements of an unordered_map survive later insertions, so a returned sprite
    // stays valid as the cache grows.
    return sprites_.emplace(name, sprite).first->second;
}

}  // namespace engine::gl
