#pragma once

#include <optional>
#include <string>

#include "platform/render/image.h"

namespace engine {

// The largest width or height accepted: what GL drivers commonly take as a texture. A header that
// declares more is refused before any pixel memory is allocated.
inline constexpr unsigned kMaxPngSide = 8192;

// Decodes PNG bytes of any colour type as 8-bit RGBA; empty with the reason in error.
std::optional<Image> DecodePng(const std::string& bytes, std::string& error);

// Reads a PNG file (at most kImageLimit) as DecodePng does; the reason names the path.
std::optional<Image> LoadPng(const std::string& path, std::string& error);

// Writes an RGBA PNG. The file appears complete or not at all (the storage layer's atomic replace).
bool SavePng(const Image& image, const std::string& path, std::string& error);

}  // namespace engine
