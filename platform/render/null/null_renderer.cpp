#include "platform/render/null/null_renderer.h"

namespace engine {

void NullRenderer::Draw(const RenderFrame& frame) {
    ++framesDrawn_;
    if (keepsFrames_) {
        lastFrame_ = frame;
    }
}

std::optional<Image> NullRenderer::Capture(std::string& error) {
    error = "the null renderer draws no pixels; a screenshot needs the GL renderer";
    return std::nullopt;
}

}  // namespace engine
