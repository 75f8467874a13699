#pragma once

#include <cstdint>

#include "platform/render/renderer.h"

namespace engine {

// Draws nothing. By default it remembers everything, the frame count and a copy of the last frame,
// for tests; a headless run that only counts frames asks for none, and then no frame is built.
class NullRenderer : public Renderer {
public:
    enum class Frames { Keep, None };

    explicit NullRenderer(Frames frames = Frames::Keep) : keepsFrames_(frames == Frames::Keep) {}

    void Draw(const RenderFrame& frame) override;
    Result<Image> Capture() override;
    std::string name() const override { return "null"; }
    bool wantsFrames() const override { return keepsFrames_; }

    std::int64_t framesDrawn() const { return framesDrawn_; }
    const RenderFrame& lastFrame() const { return lastFrame_; }

private:
    bool keepsFrames_;
    std::int64_t framesDrawn_ = 0;
    RenderFrame lastFrame_;
};

}  // namespace engine
