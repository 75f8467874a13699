#include "platform/render/renderer.h"

#include "platform/render/png/png_file.h"

namespace engine {

bool Renderer::SaveScreenshot(const std::string& path, std::string& error) {
    std::optional<Image> image = Capture(error);
    if (!image) {
        error = "cannot take the screenshot " + path + ": " + error;
        return false;
    }
    return SavePng(*image, path, error);
}

}  // namespace engine
