#pragma once

#include <string>

#include "platform/base/error.h"
#include "platform/base/image.h"

namespace engine {

// The largest width or height accepted: what GL drivers commonly take as a texture. A header that
// declares more is refused before any pixel memory is allocated.
inline constexpr unsigned kMaxPngSide = 8192;

// Decodes PNG bytes of any colour type as 8-bit RGBA.
Result<Image> DecodePng(const std::string& bytes);

// Reads a PNG file (at most kImageLimit) as DecodePng does; the failure names the path.
Result<Image> LoadPng(const std::string& path);

// Writes an RGBA PNG. The file appears complete or not at all (the storage layer's atomic replace).
Result<> SavePng(const Image& image, const std::string& path);

}  // namespace engine
