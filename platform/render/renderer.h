#pragma once

#include <memory>
#include <string>

#include "platform/base/error.h"
#include "platform/base/image.h"
#include "platform/render/render_frame.h"

namespace engine {

// A backend: draws frames and can hand back what it drew. The null backend and the GL backend are
// the two; app/ picks one at run time.
class Renderer {
public:
    virtual ~Renderer() = default;

    // Draws the frame and shows it. Also reports the window size to Screen.
    virtual void Draw(const RenderFrame& frame) = 0;

    // The pixels of the last drawn frame as the window shows them (bars included), or the reason
    // this backend has none.
    virtual Result<Image> Capture() = 0;

    // Capture(), written to path as PNG; the failure says which step failed. An existing file is
    // replaced only by a complete image.
    Result<> SaveScreenshot(const std::string& path);

    // A short name for logs and messages ("null", "gl").
    virtual std::string name() const = 0;

    // False for a backend that neither shows nor keeps what it is given: RenderSystem then builds
    // nothing and hands it an empty frame, which saves a headless run the whole frame.
    virtual bool wantsFrames() const { return true; }
};

}  // namespace engine
