/*
 * Counts every frame, copies it only when frames are kept, and answers each capture with a
 * failure.
 */
#include "platform/render/null/null_renderer.h"

namespace engine {

void NullRenderer::Draw(const RenderFrame& frame) {
    ++framesDrawn_;
    if (keepsFrames_) {
        lastFrame_ = frame;
    }
}

Result<Image> NullRenderer::Capture() {
    return Failure{"the null renderer draws no pixels; a screenshot needs the GL renderer"};
}

}  // namespace engine
