/*
 * Turns a backend's capture into a PNG file; a failed capture returns before SavePng, leaving the
 * path untouched.
 */
#include "platform/render/renderer.h"

#include "platform/render/png/png_file.h"

namespace engine {

Result<> Renderer::SaveScreenshot(const std::string& path) {
    const Result<Image> image = Capture();
    if (!image) {
        return Failure{"cannot take the screenshot " + path + ": " + image.error()};
    }
    return SavePng(*image, path);
}

}  // namespace engine
