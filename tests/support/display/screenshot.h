// Looking at a screenshot the way a test of what a player sees should: by regions of the
// reference screen and colour families, not exact pixels, so that rasterizer differences and
// window sizes do not matter.
#pragma once

#include <algorithm>
#include <functional>

#include "platform/base/image.h"
#include "platform/render/screen.h"

namespace testing_support {

using Pixel = engine::Image::Pixel;
using PixelTest = std::function<bool(const Pixel&)>;

// The share (0..1) of the pixels inside `area` (reference-screen pixels, origin lower left) that
// pass `test`, in an image of any size that shows the reference screen letterboxed.
inline double Share(const engine::Image& image, const engine::Rect& area, const PixelTest& test) {
    const engine::Letterbox box(engine::Vec2(float(image.width), float(image.height)));
    const engine::Rect window = box.ScreenRectToWindow(area);
    const int left = std::clamp(int(window.x), 0, image.width);
    const int right = std::clamp(int(window.x + window.width + 0.5f), 0, image.width);
    const int bottom = std::clamp(int(window.y), 0, image.height);
    const int top = std::clamp(int(window.y + window.height + 0.5f), 0, image.height);
    long passed = 0, total = 0;
    for (int y = bottom; y < top; ++y) {
        for (int x = left; x < right; ++x) {
            ++total;
            passed += test(image.At(x, image.height - 1 - y)) ? 1 : 0;
        }
    }
    return total == 0 ? 0.0 : double(passed) / double(total);
}

// Colour families, loose on purpose: lighting and antialiasing move every channel a little.
inline bool Dark(const Pixel& p) {
    return p.r < 40 && p.g < 40 && p.b < 40;
}
inline bool Bright(const Pixel& p) {
    return p.r > 200 && p.g > 200 && p.b > 200;
}
// Clearly more of one channel than of the two others: strong colours, not the amber of a button
// or the blue of the sky.
inline bool Reddish(const Pixel& p) {
    return p.r > 120 && p.r > p.g + 80 && p.r > p.b + 80;
}
inline bool Greenish(const Pixel& p) {
    return p.g > 100 && p.g > p.r + 40 && p.g > p.b + 40;
}
inline bool Bluish(const Pixel& p) {
    return p.b > 100 && p.b > p.r + 80 && p.b > p.g + 60;
}
inline bool Cyanish(const Pixel& p) {
    return p.g > 120 && p.b > 120 && p.r < p.g - 60 && p.r < p.b - 60;
}
// Light and without colour: a grey pane, a white line.
inline bool LightGrey(const Pixel& p) {
    const int high = std::max({p.r, p.g, p.b}), low = std::min({p.r, p.g, p.b});
    return low > 150 && high - low < 30;
}
inline bool Yellowish(const Pixel& p) {
    return p.r > 150 && p.g > 150 && p.b < p.r - 60 && p.b < p.g - 60;
}

}  // namespace testing_support
