#pragma once

// The draw list: everything a backend needs to draw one frame, in plain values. The scene fills it
// (cameras, shapes, lines) and so can any other module through a frame source (widgets push their
// quads and texts), so that render depends on nobody and a backend depends on nothing but this.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/math.h"
#include "platform/render/screen.h"
#include "platform/render/shape.h"

namespace engine {

enum class ClearMode {
    Color,      // fill the viewport with the background colour, then clear depth
    DepthOnly,  // keep what earlier cameras drew; clear depth
    Nothing,
};

// One camera's view, drawn in ascending depth order.
struct CameraView {
    Mat4 view{1.0f};        // world to view space (GL conventions: looking down -z)
    Mat4 projection{1.0f};  // view to clip space
    Vec3 position{0.0f};
    Rect viewport{0, 0, float(kReferenceWidth), float(kReferenceHeight)};  // screen pixels
    ClearMode clear = ClearMode::Color;
    Color background{0.19f, 0.30f, 0.47f, 1.0f};
    float depth = 0;
};

// A shape or a mesh at a place; model maps the unit geometry to the world. A mesh name that the
// backend cannot load draws the shape.
struct MeshItem {
    Shape shape = Shape::Box;
    Mat4 model{1.0f};
    Color color{1, 1, 1, 1};
    std::string mesh;  // resources/meshes/<mesh>.json; empty: the shape
    bool unlit = false;
};

// A soft dark disc on the ground under something that stands or flies over it.
struct ShadowItem {
    Vec3 centre{0.0f};  // on the ground
    float radius = 0.5f;
    float opacity = 0.5f;  // at the centre; it fades to nothing at the rim
};

// A polyline in world space: points [first, first + count) of RenderFrame::linePoints.
struct LineItem {
    std::uint32_t first = 0;
    std::uint32_t count = 0;
    float width = 0.1f;  // world units
    Color color{1, 1, 1, 1};
    bool dotted = false;  // round dots one width across, one width apart
};

enum class HorizontalAlign { Left, Center, Right };
enum class VerticalAlign { Top, Middle, Bottom };

// A screen-space item: a quad (plain or with a sprite) or a text label. rect is in the item's own
// units and transform maps those to screen pixels (origin lower left), so that widgets can scale
// and rotate. Items are drawn in list order over the 3D view, with alpha.
struct OverlayItem {
    enum class Kind { Quad, Text };

    Kind kind = Kind::Quad;
    Rect rect;
    Mat4 transform{1.0f};
    Color color{1, 1, 1, 1};
    // Screen-pixel rectangle outside which nothing of the item shows (scroll viewports).
    std::optional<Rect> clip;

    // Quad: a sprite name (resources/sprites/<name>.png), or empty for a plain colour; with
    // preserveAspect the sprite keeps its proportions, centred in rect.
    std::string sprite;
    bool preserveAspect = false;

    // Text: UTF-8, '\n' breaks lines; fontSize is the line's em size in the item's units.
    std::string text;
    float fontSize = 36;
    HorizontalAlign horizontal = HorizontalAlign::Left;
    VerticalAlign vertical = VerticalAlign::Top;
    bool bold = false;
    bool wrap = true;  // break lines at spaces to fit rect.width

    bool operator==(const OverlayItem&) const = default;

    static OverlayItem Quad(const Rect& rect, Color color, std::string sprite = {});
    static OverlayItem Text(std::string text, const Rect& rect, float fontSize, Color color,
                            HorizontalAlign horizontal = HorizontalAlign::Left,
                            VerticalAlign vertical = VerticalAlign::Top);
};

struct RenderFrame {
    std::vector<CameraView> cameras;  // sorted by depth
    std::vector<MeshItem> meshes;
    std::vector<ShadowItem> shadows;
    std::vector<LineItem> lines;
    std::vector<Vec3> linePoints;
    std::vector<OverlayItem> overlay;
    // The one directional light: where it comes from (towards the light, world space), its colour
    // and how much light reaches the faces turned away from it.
    Vec3 lightDirection{-0.35f, 0.8f, -0.5f};
    Color lightColor{1, 1, 1, 1};
    float ambient = 0.45f;

    // Empties every list but keeps the memory, so that a frame reused for the next one allocates
    // nothing in the steady state.
    void Clear();

    // Appends a polyline and returns its item for the caller to style.
    LineItem& AddLine(const Vec3* points, std::uint32_t count);
};

}  // namespace engine
