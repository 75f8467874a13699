#pragma once

#include <optional>
#include <string>

#include "platform/render/image.h"

namespace engine {

// Reads a PNG file of any colour type as 8-bit RGBA; empty with the reason in error.
std::optional<Image> LoadPng(const std::string& path, std::string& error);

// Writes an RGBA PNG. The file appears complete or not at all (the storage layer's atomic replace).
bool SavePng(const Image& image, const std::string& path, std::string& error);

}  // namespace engine
