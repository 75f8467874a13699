#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/base/error.h"
#include "platform/render/render_frame.h"

namespace engine::gl {

// A glyph quad of laid-out text: corners in the item's units, texture coordinates in the atlas.
struct GlyphQuad {
    float x0, y0, x1, y1;
    float u0, v0, u1, v1;
};

// One font file, rasterized on demand at the pixel sizes the frames ask for into a single-channel
// atlas texture (coverage in red). Needs a current GL context for its whole life.
class Font {
public:
    static Result<std::unique_ptr<Font>> Open(const std::string& path);
    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    // Lays out item's text (alignment, line breaks, wrapping) at pixelsPerUnit window pixels per
    // item unit and replaces quads with the result. The atlas texture is current afterwards.
    void Layout(const OverlayItem& item, float pixelsPerUnit, std::vector<GlyphQuad>& quads);

    unsigned int texture() const;

private:
    struct Impl;
    explicit Font(std::unique_ptr<Impl> impl);
    void LayoutOnce(const OverlayItem& item, float pixelsPerUnit, std::vector<GlyphQuad>& quads);
    std::unique_ptr<Impl> impl_;
};

// UTF-8 to code points; a malformed sequence becomes U+FFFD and decoding goes on.
std::u32string DecodeUtf8(const std::string& text);

}  // namespace engine::gl
