#pragma once

#include <memory>
#include <string>

#include "platform/core/math.h"
#include "platform/render/renderer.h"

namespace engine {

// What GL drawing needs of a window: its context current on this thread for the renderer's whole
// life, its size in pixels, and a way to show a finished frame.
class GlSurface {
public:
    virtual ~GlSurface() = default;
    virtual Vec2 pixelSize() const = 0;  // of the framebuffer, which on a high-density display is
                                         // larger than the window's size in points
    virtual void Present() = 0;
};

struct GlOptions {
    // Font files for text and bold text; empty picks the game's own font, else DejaVu Sans from
    // fonts-dejavu-core.
    std::string fontPath;
    std::string boldFontPath;
    // Where sprites are found by name (<folder>/<name>.png); empty means resources/sprites.
    std::string spriteFolder;
    // Where meshes are found by name (<folder>/<name>.json); empty means resources/meshes.
    std::string meshFolder;
    // Samples per pixel of the multisampled frame (edges without stairs); 0 or 1 draws without,
    // and more than the context offers is cut to its most.
    int samples = 4;
};

// An OpenGL 3.3 renderer drawing into surface. Fails with a message when the context is older
// than 3.3, a font is missing or a shader does not compile.
Result<std::unique_ptr<Renderer>> CreateGlRendererOn(std::unique_ptr<GlSurface> surface,
                                                     const GlOptions& options);

// The font used when GlOptions names none.
std::string DefaultFontPath(bool bold);

}  // namespace engine
