// Feeds arbitrary bytes to the PNG decoder that sprites are read with. Besides not crashing (nor
// allocating from a header's word: libFuzzer's memory limit catches that): a decoded image is
// within the size bound and its pixels match its size; a refusal says why.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>

#include "platform/render/png/png_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const engine::Result<engine::Image> image = engine::DecodePng(bytes);
    if (!image) {
        if (image.error().empty()) {
            std::abort();
        }
        return 0;
    }
    if (image->width <= 0 || image->height <= 0 ||
        static_cast<unsigned>(image->width) > engine::kMaxPngSide ||
        static_cast<unsigned>(image->height) > engine::kMaxPngSide ||
        image->rgba.size() != std::size_t(image->width) * std::size_t(image->height) * 4) {
        std::abort();
    }
    return 0;
}
