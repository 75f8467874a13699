/*
 * Turns UTF-8 text into textured quads, rasterizing glyphs through FreeType into one atlas texture
 * per font. Layout runs LayoutOnce, which decodes the text, breaks it into lines, measures each
 * line and then emits a quad per visible glyph; measuring already goes through Glyph and so fills
 * the atlas. These steps share the glyph cache, the packing pen and the face's current pixel size.
 * Font measures are in bitmap pixels until multiplied by unitsPerPixel. Restarting the atlas
 * invalidates the cached positions, which Layout notices through the reset count.
 */
#include "platform/render/gl/detail/font.h"

#include <epoxy/gl.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <unordered_map>

#include "platform/core/file_read.h"

namespace engine::gl {

namespace {
constexpr int kAtlasSize = 1024;
// An empty texel to the right of and below each glyph keeps linear filtering from drawing in a
// neighbour's pixels.
constexpr int kPadding = 1;
constexpr int kMinPixels = 4;
constexpr int kMaxPixels = 256;

struct CachedGlyph {
    int left = 0, top = 0, width = 0, height = 0;  // bitmap placement in pixels, top from baseline
    float advance = 0;                             // pixels
    int atlasX = 0, atlasY = 0;
};
}  // namespace

std::u32string DecodeUtf8(const std::string& text) {
    std::u32string out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        // The high bits of the lead byte tell how many continuation bytes follow; 10xxxxxx and
        // 11111xxx cannot start a sequence and give -1.
        int extra = lead < 0x80           ? 0
                    : (lead >> 5) == 0x6  ? 1
                    : (lead >> 4) == 0xE  ? 2
                    : (lead >> 3) == 0x1E ? 3
                                          : -1;
        char32_t cp = extra == 0   ? lead
                      : extra == 1 ? lead & 0x1F
                      : extra == 2 ? lead & 0x0F
                                   : lead & 0x07;
        bool bad = extra < 0 || i + std::size_t(extra) >= text.size();
        if (!bad) {
            for (int k = 1; k <= extra; ++k) {
                const auto next = static_cast<unsigned char>(text[i + std::size_t(k)]);
                if ((next & 0xC0) != 0x80) {
                    bad = true;
                    break;
                }
                // Each continuation byte adds six bits: for C3 A9 the lead leaves 3, and 3 << 6 |
                // 0x29 is 0xE9.
                cp = (cp << 6) | (next & 0x3F);
            }
        }
        // Rejects values beyond Unicode and surrogate halves as well. Only one byte is skipped, so
        // a good character after a broken lead survives: C3 41 gives U+FFFD and then 'A'.
        if (bad || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        out.push_back(cp);
        i += std::size_t(extra) + 1;
    }
    return out;
}

struct Font::Impl {
    FT_Library library = nullptr;
    // The font file, read whole and bounded; FreeType reads the face from it while the face lives.
    std::string bytes;
    FT_Face face = nullptr;
    GLuint texture = 0;
    int currentSize = 0;
    // Shelf packing: rows of glyphs left to right, a new row when one is full.
    int penX = 0, penY = 0, rowHeight = 0;
    int resets = 0;
    std::unordered_map<std::uint64_t, CachedGlyph> glyphs;

    // The face goes before the library it came from, and bytes outlives both because members are
    // destroyed after this body. The checks let an Open that failed half way be cleaned up here
    // too.
    ~Impl() {
        if (texture != 0) {
            glDeleteTextures(1, &texture);
        }
        if (face) {
            FT_Done_Face(face);
        }
        if (library) {
            FT_Done_FreeType(library);
        }
    }

    // The size is state of the face: rasterizing, line metrics and kerning all depend on it, so it
    // must be set before any of them is used.
    void UseSize(int pixels) {
        if (pixels != currentSize) {
            FT_Set_Pixel_Sizes(face, 0, FT_UInt(pixels));
            currentSize = pixels;
        }
    }

    // Starts the atlas over: cheaper than growing it, and only ever needed when the frames keep
    // asking for many new sizes.
    void ResetAtlas() {
        ++resets;
        // Ends the life of the references Glyph has returned, so a caller may hold one only until
        // its next Glyph call.
        glyphs.clear();
        penX = penY = rowHeight = 0;
        // Old coverage must go as well, or it would show in the padding around new glyphs.
        std::vector<std::uint8_t> zeros(std::size_t(kAtlasSize) * kAtlasSize, 0);
        glBindTexture(GL_TEXTURE_2D, texture);
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, kAtlasSize, kAtlasSize, GL_RED, GL_UNSIGNED_BYTE,
                        zeros.data());
    }

    const CachedGlyph& Glyph(FT_UInt index, int pixels) {
        // The size fills the upper 32 bits and the glyph index the lower, so one glyph at two
        // sizes takes two entries.
        const std::uint64_t key = (std::uint64_t(pixels) << 32) | index;
        if (auto found = glyphs.find(key); found != glyphs.end()) {
            return found->second;
        }
        UseSize(pixels);
        CachedGlyph glyph;
        if (FT_Load_Glyph(face, index, FT_LOAD_RENDER) == 0) {
            const FT_GlyphSlot slot = face->glyph;
            glyph.left = slot->bitmap_left;
            glyph.top = slot->bitmap_top;
            glyph.width = int(slot->bitmap.width);
            glyph.height = int(slot->bitmap.rows);
            glyph.advance = float(slot->advance.x) / 64.0f;
            if (glyph.width > 0 && glyph.height > 0 && Place(glyph)) {
                Upload(glyph, slot->bitmap);
            } else {
                // A space, or a glyph too large for the atlas, keeps its advance but no bitmap: it
                // moves the pen and draws nothing.
                glyph.width = glyph.height = 0;
            }
        }
        // Inserted only after Place, which may clear the map. A glyph that failed to load is
        // stored too, with no advance, and is not tried again until the atlas restarts.
        return glyphs.emplace(key, glyph).first->second;
    }

    bool Place(CachedGlyph& glyph) {
        if (glyph.width + kPadding > kAtlasSize || glyph.height + kPadding > kAtlasSize) {
            return false;
        }
        // A glyph 30 pixels wide at penX 1000 would end at 1031 with its padding, past 1024, so it
        // opens a new row below the tallest glyph of this one.
        if (penX + glyph.width + kPadding > kAtlasSize) {
            penX = 0;
            penY += rowHeight;
            rowHeight = 0;
        }
        // A restart returns the pen to the corner, where the size check above ensures that the
        // glyph fits.
        if (penY + glyph.height + kPadding > kAtlasSize) {
            ResetAtlas();
        }
        glyph.atlasX = penX;
        glyph.atlasY = penY;
        penX += glyph.width + kPadding;
        rowHeight = std::max(rowHeight, glyph.height + kPadding);
        return true;
    }

    void Upload(const CachedGlyph& glyph, const FT_Bitmap& bitmap) {
        std::vector<std::uint8_t> pixels(std::size_t(glyph.width) * std::size_t(glyph.height));
        for (int row = 0; row < glyph.height; ++row) {
            // Rows lie pitch bytes apart, which can be more than the width, so they are copied one
            // by one into a tight buffer.
            const unsigned char* source = bitmap.buffer + std::ptrdiff_t(row) * bitmap.pitch;
            std::copy(source, source + glyph.width,
                      pixels.begin() + std::ptrdiff_t(row) * glyph.width);
        }
        glBindTexture(GL_TEXTURE_2D, texture);
        // The copied rows have no gaps; GL's default alignment of 4 would misread widths that are
        // not a multiple of 4.
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexSubImage2D(GL_TEXTURE_2D, 0, glyph.atlasX, glyph.atlasY, glyph.width, glyph.height,
                        GL_RED, GL_UNSIGNED_BYTE, pixels.data());
    }

    float Kerning(FT_UInt left, FT_UInt right) const {
        // Index 0 stands both for the start of a line and for a character the font lacks; neither
        // is kerned with what follows.
        if (left == 0 || !FT_HAS_KERNING(face)) {
            return 0;
        }
        FT_Vector delta{};
        FT_Get_Kerning(face, left, right, FT_KERNING_DEFAULT, &delta);
        return float(delta.x) / 64.0f;
    }

    float Width(const std::u32string& line, int pixels) {
        float width = 0;
        FT_UInt previous = 0;
        for (char32_t cp : line) {
            const FT_UInt index = FT_Get_Char_Index(face, FT_ULong(cp));
            width += Kerning(previous, index) + Glyph(index, pixels).advance;
            previous = index;
        }
        return width;
    }

    // Greedy wrapping at spaces; a word wider than the line stays whole on a line of its own.
    void BreakParagraph(const std::u32string& paragraph, float maxWidth, int pixels,
                        std::vector<std::u32string>& lines) {
        if (maxWidth <= 0 || Width(paragraph, pixels) <= maxWidth) {
            lines.push_back(paragraph);
            return;
        }
        std::u32string line;
        std::size_t start = 0;
        while (start <= paragraph.size()) {
            std::size_t end = paragraph.find(U' ', start);
            if (end == std::u32string::npos) {
                end = paragraph.size();
            }
            const std::u32string word = paragraph.substr(start, end - start);
            std::u32string candidate = line.empty() ? word : line + U' ' + word;
            // Measures the whole candidate instead of adding up word widths, so the space and the
            // kerning around it count.
            if (!line.empty() && Width(candidate, pixels) > maxWidth) {
                lines.push_back(line);
                line = word;
            } else {
                line = std::move(candidate);
            }
            start = end + 1;
        }
        lines.push_back(line);
    }
};

Font::Font(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
Font::~Font() = default;

Result<std::unique_ptr<Font>> Font::Open(const std::string& path) {
    auto impl = std::make_unique<Impl>();
    if (FT_Init_FreeType(&impl->library) != 0) {
        return Failure{"cannot start FreeType to read the font " + path};
    }
    FileRead read = ReadWholeFile(path, kFontLimit);
    if (!read.ok()) {
        return Failure{"cannot load the font: " + read.problem};
    }
    impl->bytes = std::move(read.text);
    // The face goes on pointing into bytes, so the string must already be in its final place and
    // stay unchanged. Moving the unique_ptr below does not move the Impl it owns.
    if (FT_New_Memory_Face(impl->library, reinterpret_cast<const FT_Byte*>(impl->bytes.data()),
                           static_cast<FT_Long>(impl->bytes.size()), 0, &impl->face) != 0) {
        return Failure{"cannot load the font " + path + " (missing or not a font file)"};
    }
    glGenTextures(1, &impl->texture);
    glBindTexture(GL_TEXTURE_2D, impl->texture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, kAtlasSize, kAtlasSize, 0, GL_RED, GL_UNSIGNED_BYTE,
                 nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // Storage allocated from a null pointer has undefined contents; this fills it with zeros.
    impl->ResetAtlas();
    return std::unique_ptr<Font>(new Font(std::move(impl)));
}

unsigned int Font::texture() const {
    return impl_->texture;
}

void Font::Layout(const OverlayItem& item, float pixelsPerUnit, std::vector<GlyphQuad>& quads) {
    // A text that fills the atlas part way through starts it over, which moves the glyphs laid
    // out before; the second pass finds them all in the fresh atlas.
    for (int attempt = 0; attempt < 2; ++attempt) {
        const int resets = impl_->resets;
        LayoutOnce(item, pixelsPerUnit, quads);
        if (impl_->resets == resets) {
            return;
        }
    }
}

void Font::LayoutOnce(const OverlayItem& item, float pixelsPerUnit, std::vector<GlyphQuad>& quads) {
    quads.clear();
    Impl& f = *impl_;
    // Glyphs are rasterized at window resolution. Size 36 at 1.5 pixels per unit gives 54 pixels;
    // size 400 at 1 is clamped to 256, and a unitsPerPixel of 1.5625 then stretches the quads to
    // the size asked for.
    const int pixels =
        std::clamp(int(std::lround(item.fontSize * pixelsPerUnit)), kMinPixels, kMaxPixels);
    if (!(item.fontSize > 0) || item.text.empty()) {
        return;
    }
    const float unitsPerPixel = item.fontSize / float(pixels);
    f.UseSize(pixels);
    const float ascender = float(f.face->size->metrics.ascender) / 64.0f;
    const float lineHeight = float(f.face->size->metrics.height) / 64.0f;

    std::vector<std::u32string> lines;
    const std::u32string text = DecodeUtf8(item.text);
    const float maxWidth = item.wrap ? item.rect.width / unitsPerPixel : 0;
    std::size_t start = 0;
    // Text ending in a newline still yields a last, empty line, which counts towards the block
    // height.
    while (start <= text.size()) {
        std::size_t end = text.find(U'\n', start);
        if (end == std::u32string::npos) {
            end = text.size();
        }
        f.BreakParagraph(text.substr(start, end - start), maxWidth, pixels, lines);
        start = end + 1;
    }

    const float blockHeight = float(lines.size()) * lineHeight * unitsPerPixel;
    const Rect& r = item.rect;
    // With y pointing up, top is the upper edge of the first line, and the lines step down from
    // it.
    float top = r.y + r.height;
    if (item.vertical == VerticalAlign::Middle) {
        top = r.y + r.height / 2 + blockHeight / 2;
    } else if (item.vertical == VerticalAlign::Bottom) {
        top = r.y + blockHeight;
    }
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const float width = f.Width(lines[i], pixels) * unitsPerPixel;
        float pen = r.x;
        if (item.horizontal == HorizontalAlign::Center) {
            pen = r.x + (r.width - width) / 2;
        } else if (item.horizontal == HorizontalAlign::Right) {
            pen = r.x + r.width - width;
        }
        const float baseline = top - (ascender + float(i) * lineHeight) * unitsPerPixel;
        FT_UInt previous = 0;
        for (char32_t cp : lines[i]) {
            const FT_UInt index = FT_Get_Char_Index(f.face, FT_ULong(cp));
            pen += f.Kerning(previous, index) * unitsPerPixel;
            previous = index;
            const CachedGlyph& g = f.Glyph(index, pixels);
            if (g.width > 0) {
                const float x0 = pen + float(g.left) * unitsPerPixel;
                const float y1 = baseline + float(g.top) * unitsPerPixel;
                // Bitmaps are uploaded top row first, so v grows downwards while y grows upwards:
                // the lower edge takes the larger v.
                quads.push_back(
                    {x0, y1 - float(g.height) * unitsPerPixel, x0 + float(g.width) * unitsPerPixel,
                     y1, float(g.atlasX) / kAtlasSize, float(g.atlasY + g.height) / kAtlasSize,
                     float(g.atlasX + g.width) / kAtlasSize, float(g.atlasY) / kAtlasSize});
            }
            pen += g.advance * unitsPerPixel;
        }
    }
}

}  // namespace engine::gl
