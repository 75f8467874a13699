#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/render/image.h"
#include "platform/render/render_frame.h"

namespace engine {

// A backend: draws frames and can hand back what it drew. The null backend and the GL backend are
// the two; app/ picks one at run time.
class Renderer {
public:
    virtual ~Renderer() = default;

    // Draws the frame and shows it. Also reports the window size to Screen.
    virtual void Draw(const RenderFrame& frame) = 0;

    // The pixels of the last drawn frame as the window shows them (bars included), or empty with
    // the reason in error when this backend has none.
    virtual std::optional<Image> Capture(std::string& error) = 0;

    // Capture(), written to path as PNG. False with the reason in error when either step fails;
    // an existing file is replaced only by a complete image.
    bool SaveScreenshot(const std::string& path, std::string& error);

    // A short name for logs and messages ("null", "gl").
    virtual std::string name() const = 0;

    // False for a backend that neither shows nor keeps what it is given: RenderSystem then builds
    // nothing and hands it an empty frame, which saves a headless run the whole frame.
    virtual bool wantsFrames() const { return true; }
};

// What a backend factory gives: a renderer, or the reason there is none.
struct RendererResult {
    std::unique_ptr<Renderer> renderer;  // null on failure
    std::string error;                   // what failed, worded for a message before exiting
};

}  // namespace engine
