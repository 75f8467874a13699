#pragma once

#include <cstdint>

#include "platform/render/renderer.h"

namespace engine {

// Draws nothing, remembers everything: the frame count and a copy of the last frame, for tests and
// headless runs.
class NullRenderer : public Renderer {
public:
    void Draw(const RenderFrame& frame) override;
    std::optional<Image> Capture(std::string& error) override;
    std::string name() const override { return "null"; }

    std::int64_t framesDrawn() const { return framesDrawn_; }
    const RenderFrame& lastFrame() const { return lastFrame_; }

private:
    std::int64_t framesDrawn_ = 0;
    RenderFrame lastFrame_;
};

}  // namespace engine
