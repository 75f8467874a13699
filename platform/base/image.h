#pragma once

#include <cstdint>
#include <vector>

namespace engine {

// 8-bit RGBA pixels, rows from the top, as image files store them.
struct Image {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;  // width * height * 4

    struct Pixel {
        std::uint8_t r, g, b, a;
    };

    // x from the left, y from the top; the caller keeps them inside the image.
    Pixel At(int x, int y) const {
        const std::size_t i = (std::size_t(y) * std::size_t(width) + std::size_t(x)) * 4;
        return {rgba[i], rgba[i + 1], rgba[i + 2], rgba[i + 3]};
    }
};

}  // namespace engine
