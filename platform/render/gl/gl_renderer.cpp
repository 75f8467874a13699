/*
 * Draws a whole frame with OpenGL: camera views of meshes, shadows and lines, then a 2D overlay of
 * sprites and text. CreateGlRendererOn builds the renderer and runs Init, which must succeed
 * before Draw is used. Draw sizes the offscreen target, runs DrawCamera for the cameras in depth
 * order, adds the overlay, resolves the result and copies it to the window; Capture later reads
 * the resolved copy. The helpers share GL state such as the bound program, vertex array, depth
 * mask and culling, so the order of the steps in Draw and DrawCamera matters.
 */
#include "platform/render/gl/gl_renderer.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <numeric>
#include <vector>

#include <epoxy/gl.h>
#include <glm/gtc/matrix_transform.hpp>

#include "platform/render/gl/detail/font.h"
#include "platform/render/gl/detail/meshes.h"
#include "platform/render/gl/detail/shader.h"
#include "platform/render/gl/detail/sprites.h"
#include "platform/render/screen.h"

namespace engine {

namespace {

// Normals leave here in world space, without the view applied, so the light direction must be in
// world space too.
const char* const kMeshVertex = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 aColor;
uniform mat4 uModel;
uniform mat4 uViewProjection;
uniform mat3 uNormalMatrix;
out vec3 vNormal;
out vec4 vColor;
void main() {
    vNormal = uNormalMatrix * aNormal;
    vColor = aColor;
    gl_Position = uViewProjection * uModel * vec4(aPosition, 1.0);
}
)";

// uLight points towards the light and has unit length. With uAmbient 0.3 and white light, a face
// turned straight to a light overhead gets 0.3 + 0.7 = 1.0, while one facing straight down gets
// 0.3 * 0.7 = 0.21. Alpha is left out of the lighting, so shading does not change how see-through
// a mesh is.
const char* const kMeshFragment = R"(#version 330 core
in vec3 vNormal;
in vec4 vColor;
uniform vec4 uColor;
uniform vec3 uLight;
uniform vec3 uLightColor;
uniform float uAmbient;
uniform int uUnlit;
out vec4 fragColor;
void main() {
    if (uUnlit == 1) {
        fragColor = uColor * vColor;
        return;
    }
    vec3 normal = normalize(gl_FrontFacing ? vNormal : -vNormal);
    float diffuse = max(dot(normal, uLight), 0.0);
    // The ambient part is a little brighter from above than from below, so that faces turned
    // away from the light still show their shape.
    float ambient = uAmbient * (0.85 + 0.15 * normal.y);
    vec4 base = uColor * vColor;
    fragColor = vec4(base.rgb * (ambient + (1.0 - uAmbient) * diffuse * uLightColor), base.a);
}
)";

// A shadow disc: aAlong runs from -1 to 1 across it; dark at the centre, nothing at the rim.
const char* const kShadowVertex = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec2 aAlong;
uniform mat4 uViewProjection;
out vec2 vAlong;
void main() {
    vAlong = aAlong;
    gl_Position = uViewProjection * vec4(aPosition, 1.0);
}
)";

// The disc is cut out of a square whose corners lie at r = 1.41. The shadow keeps its full opacity
// up to r = 0.35 and then fades smoothly to nothing at r = 1.
const char* const kShadowFragment = R"(#version 330 core
in vec2 vAlong;
uniform float uOpacity;
out vec4 fragColor;
void main() {
    float r = length(vAlong);
    if (r >= 1.0) {
        discard;
    }
    float falloff = 1.0 - smoothstep(0.35, 1.0, r);
    fragColor = vec4(0.0, 0.0, 0.0, uOpacity * falloff);
}
)";

// aAlong: x is the distance along the line in world units, y runs from -1 to 1 across it.
const char* const kLineVertex = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec2 aAlong;
uniform mat4 uViewProjection;
out vec2 vAlong;
void main() {
    vAlong = aAlong;
    gl_Position = uViewProjection * vec4(aPosition, 1.0);
}
)";

// Dotted lines: round dots one width across with a gap of one width, the first at the start.
const char* const kLineFragment = R"(#version 330 core
in vec2 vAlong;
uniform vec4 uColor;
uniform float uWidth;
uniform int uDotted;
out vec4 fragColor;
void main() {
    if (uDotted == 1) {
        float radius = 0.5 * uWidth;
        vec2 offset = vec2(mod(vAlong.x, 2.0 * uWidth) - radius, vAlong.y * radius);
        if (dot(offset, offset) > radius * radius) {
            discard;
        }
    }
    fragColor = uColor;
}
)";

const char* const kOverlayVertex = R"(#version 330 core
layout(location = 0) in vec2 aPosition;
layout(location = 1) in vec2 aUv;
uniform mat4 uProjection;
out vec2 vUv;
void main() {
    vUv = aUv;
    gl_Position = uProjection * vec4(aPosition, 0.0, 1.0);
}
)";

// uMode: 0 plain colour, 1 sprite tinted by the colour, 2 text (coverage in the red channel).
const char* const kOverlayFragment = R"(#version 330 core
in vec2 vUv;
uniform vec4 uColor;
uniform int uMode;
uniform sampler2D uTexture;
out vec4 fragColor;
void main() {
    vec4 color = uColor;
    if (uMode == 1) {
        color *= texture(uTexture, vUv);
    } else if (uMode == 2) {
        color.a *= texture(uTexture, vUv).r;
    }
    fragColor = color;
}
)";

// Used for both line ribbons and shadow discs: their vertex shaders take the same two attributes
// at locations 0 and 1, so one vertex array serves both. Init describes this layout to GL, so a
// change here must be matched there and in the shaders.
struct LineVertex {
    Vec3 position;
    Vec2 along;
};

// The position is in the overlay's reference units, after the item's transform has been applied on
// the CPU.
struct OverlayVertex {
    Vec2 position;
    Vec2 uv;
};

// In the form glViewport and glScissor take: x and y give the lower left corner, counted from the
// bottom of the window.
struct IntRect {
    GLint x = 0, y = 0;
    GLsizei width = 0, height = 0;
};

// Whole pixels covered by a window rectangle, cut to the bounds.
IntRect ToPixels(const Rect& r, const Rect& bounds) {
    // The edges are rounded, not the width, so that neighbouring rectangles meet without a gap or
    // an overlap. For x = 10.4 and width 10.2 the edges become 10 and 21, and a neighbour starting
    // at 20.6 starts at 21 as well.
    const float x0 = std::max(std::round(r.x), bounds.x);
    const float y0 = std::max(std::round(r.y), bounds.y);
    const float x1 = std::min(std::round(r.x + r.width), bounds.x + bounds.width);
    const float y1 = std::min(std::round(r.y + r.height), bounds.y + bounds.height);
    // A rectangle wholly outside the bounds would come out with a negative size; it becomes 0,
    // which callers test for before drawing.
    return {GLint(x0), GLint(y0), GLsizei(std::max(0.0f, x1 - x0)),
            GLsizei(std::max(0.0f, y1 - y0))};
}

// The largest rectangle of the given proportions (width / height) centred in r.
Rect FitAspect(const Rect& r, float aspect) {
    // Written as negated comparisons so that a NaN also ends here, with the rectangle unchanged.
    if (!(aspect > 0) || !(r.height > 0)) {
        return r;
    }
    // Too wide, so the height is kept: 200 by 100 at aspect 1 becomes 100 by 100, moved right by
    // 50.
    if (r.width / r.height > aspect) {
        const float width = r.height * aspect;
        return {r.x + (r.width - width) / 2, r.y, width, r.height};
    }
    // Too tall or already right, so the width is kept: 100 by 100 at aspect 2 becomes 100 by 50,
    // moved up by 25.
    const float height = r.width / aspect;
    return {r.x, r.y + (r.height - height) / 2, r.width, height};
}

// Gives -1 for a name that is not an active uniform of the program; the glUniform calls silently
// ignore that location.
GLint Uniform(GLuint program, const char* name) {
    return glGetUniformLocation(program, name);
}

void SetColor(GLint location, const Color& c) {
    glUniform4f(location, c.r, c.g, c.b, c.a);
}

// Owns the surface and the GL objects drawn with. Its methods expect the surface's context to be
// current, and a drawing step leaves GL state behind that the next one builds on.
class GlRenderer : public Renderer {
public:
    explicit GlRenderer(std::unique_ptr<GlSurface> surface) : surface_(std::move(surface)) {}
    ~GlRenderer() override;

    // Creates the GL objects and the first target. After a failure the object is fit only to be
    // destroyed.
    Result<> Init(const GlOptions& options);
    void Draw(const RenderFrame& frame) override;
    Result<Image> Capture() override;
    std::string name() const override { return "gl"; }

private:
    // Leaves drawFramebuffer_ bound whether or not it had to allocate, which Init and Draw both
    // rely on.
    void EnsureTarget(int width, int height);
    void DrawCamera(const RenderFrame& frame, const CameraView& camera, const Letterbox& letterbox);
    void DrawMesh(const MeshItem& item, const Mat4& view);
    void DrawShadows(const RenderFrame& frame, const Mat4& viewProjection);
    void DrawLine(const RenderFrame& frame, const LineItem& line, const CameraView& camera);
    void DrawOverlay(const RenderFrame& frame, const Letterbox& letterbox);
    void DrawOverlayVertices(const std::vector<OverlayVertex>& vertices);

    // Declared first so that the context outlives every GL object below.
    std::unique_ptr<GlSurface> surface_;
    GLuint meshProgram_ = 0, lineProgram_ = 0, overlayProgram_ = 0, shadowProgram_ = 0;
    // Uniform locations, looked up once in Init because they stay fixed for as long as the program
    // is linked.
    struct {
        GLint model, viewProjection, normalMatrix, color, light, lightColor, ambient, unlit;
    } meshUniforms_{};
    struct {
        GLint viewProjection, opacity;
    } shadowUniforms_{};
    struct {
        GLint viewProjection, color, width, dotted;
    } lineUniforms_{};
    struct {
        GLint projection, color, mode, texture;
    } overlayUniforms_{};
    std::unique_ptr<gl::MeshCache> meshes_;
    // The sample count in use, after Init has cut the requested number to what the context
    // supports.
    int samples_ = 0;
    GLuint lineVao_ = 0, lineVbo_ = 0, overlayVao_ = 0, overlayVbo_ = 0;
    std::unique_ptr<gl::Font> font_, boldFont_;
    std::unique_ptr<gl::SpriteCache> sprites_;
    // Frames are drawn into a multisampled framebuffer, then resolved into the single-sampled one
    // that screenshots read and the window shows.
    GLuint drawFramebuffer_ = 0, drawColor_ = 0, drawDepth_ = 0;
    GLuint framebuffer_ = 0, colorBuffer_ = 0;
    // Zero until the first EnsureTarget, whose sizes are at least 1, so the first call is sure to
    // allocate storage.
    int targetWidth_ = 0, targetHeight_ = 0;
    // True while framebuffer_ holds a finished frame of the current target size; Capture refuses
    // to read without it.
    bool drewFrame_ = false;
    // Scratch lists kept between frames so that drawing allocates nothing in the steady state.
    std::vector<LineVertex> lineVertices_;
    std::vector<OverlayVertex> overlayVertices_;
    std::vector<gl::GlyphQuad> glyphs_;
    // Indices into frame.meshes of the see-through meshes, collected afresh for each camera.
    std::vector<std::size_t> order_;
    std::vector<std::size_t> cameraOrder_;
};

// The context has to outlive these calls, and it does: surface_ is the first member, so it is
// destroyed last, after this body has run. GL ignores the name 0 here, which is what a handle
// holds until Init creates its object.
GlRenderer::~GlRenderer() {
    meshes_.reset();
    glDeleteVertexArrays(1, &lineVao_);
    glDeleteBuffers(1, &lineVbo_);
    glDeleteVertexArrays(1, &overlayVao_);
    glDeleteBuffers(1, &overlayVbo_);
    glDeleteFramebuffers(1, &framebuffer_);
    glDeleteRenderbuffers(1, &colorBuffer_);
    glDeleteFramebuffers(1, &drawFramebuffer_);
    glDeleteRenderbuffers(1, &drawColor_);
    glDeleteRenderbuffers(1, &drawDepth_);
    glDeleteProgram(meshProgram_);
    glDeleteProgram(shadowProgram_);
    glDeleteProgram(lineProgram_);
    glDeleteProgram(overlayProgram_);
    font_.reset();
    boldFont_.reset();
    sprites_.reset();
}

Result<> GlRenderer::Init(const GlOptions& options) {
    // epoxy gives the version as ten times the major number plus the minor one, so 33 is 3.3 and
    // 46 is printed as 4.6. The shaders are written for GLSL 3.30, which desktop OpenGL has from
    // 3.3 on.
    if (!epoxy_is_desktop_gl() || epoxy_gl_version() < 33) {
        const int version = epoxy_gl_version();
        return Failure{"OpenGL 3.3 or newer is needed, but the context offers " +
                       std::string(epoxy_is_desktop_gl() ? "" : "OpenGL ES ") +
                       std::to_string(version / 10) + "." + std::to_string(version % 10)};
    }
    const struct {
        const char* name;
        const char* vertex;
        const char* fragment;
        unsigned int* program;
    } programs[] = {{"mesh", kMeshVertex, kMeshFragment, &meshProgram_},
                    {"line", kLineVertex, kLineFragment, &lineProgram_},
                    {"overlay", kOverlayVertex, kOverlayFragment, &overlayProgram_},
                    {"shadow", kShadowVertex, kShadowFragment, &shadowProgram_}};
    // Each program goes into its member as soon as it is linked, so if a later one fails the
    // destructor still deletes the earlier ones.
    for (const auto& wanted : programs) {
        const Result<unsigned int> compiled =
            gl::CompileProgram(wanted.name, wanted.vertex, wanted.fragment);
        if (!compiled) {
            return Failure{compiled.error()};
        }
        *wanted.program = *compiled;
    }
    // The values are matched to the struct's members by position alone, so the order here must
    // follow the order in which the members are declared. The same holds for the three structs
    // below.
    meshUniforms_ = {
        Uniform(meshProgram_, "uModel"),        Uniform(meshProgram_, "uViewProjection"),
        Uniform(meshProgram_, "uNormalMatrix"), Uniform(meshProgram_, "uColor"),
        Uniform(meshProgram_, "uLight"),        Uniform(meshProgram_, "uLightColor"),
        Uniform(meshProgram_, "uAmbient"),      Uniform(meshProgram_, "uUnlit")};
    shadowUniforms_ = {Uniform(shadowProgram_, "uViewProjection"),
                       Uniform(shadowProgram_, "uOpacity")};
    lineUniforms_ = {Uniform(lineProgram_, "uViewProjection"), Uniform(lineProgram_, "uColor"),
                     Uniform(lineProgram_, "uWidth"), Uniform(lineProgram_, "uDotted")};
    overlayUniforms_ = {Uniform(overlayProgram_, "uProjection"), Uniform(overlayProgram_, "uColor"),
                        Uniform(overlayProgram_, "uMode"), Uniform(overlayProgram_, "uTexture")};

    // Regular first, then bold. An empty path in the options selects the default font, and a font
    // that cannot be opened ends Init, unlike a missing sprite, which only gets a placeholder when
    // it is drawn.
    for (const bool bold : {false, true}) {
        const std::string& chosen = bold ? options.boldFontPath : options.fontPath;
        Result<std::unique_ptr<gl::Font>> font =
            gl::Font::Open(chosen.empty() ? DefaultFontPath(bold) : chosen);
        if (!font) {
            return Failure{font.error()};
        }
        (bold ? boldFont_ : font_) = *std::move(font);
    }
    sprites_ = std::make_unique<gl::SpriteCache>(
        options.spriteFolder.empty() ? std::string(NOUGHTS_RESOURCE_DIR) + "/sprites"
                                     : options.spriteFolder);

    meshes_ = std::make_unique<gl::MeshCache>(options.meshFolder.empty()
                                                  ? std::string(NOUGHTS_RESOURCE_DIR) + "/meshes"
                                                  : options.meshFolder);

    // The vertex array remembers the attribute layout and the buffer each attribute reads from,
    // but not the GL_ARRAY_BUFFER binding itself. That is why the drawing code binds the buffer
    // again before it uploads.
    glGenVertexArrays(1, &lineVao_);
    glBindVertexArray(lineVao_);
    glGenBuffers(1, &lineVbo_);
    glBindBuffer(GL_ARRAY_BUFFER, lineVbo_);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(LineVertex),
                          reinterpret_cast<const void*>(offsetof(LineVertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(LineVertex),
                          reinterpret_cast<const void*>(offsetof(LineVertex, along)));

    // The same arrangement for the overlay, with two floats for the position instead of three.
    glGenVertexArrays(1, &overlayVao_);
    glBindVertexArray(overlayVao_);
    glGenBuffers(1, &overlayVbo_);
    glBindBuffer(GL_ARRAY_BUFFER, overlayVbo_);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(OverlayVertex),
                          reinterpret_cast<const void*>(offsetof(OverlayVertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(OverlayVertex),
                          reinterpret_cast<const void*>(offsetof(OverlayVertex, uv)));
    glBindVertexArray(0);

    GLint maxSamples = 0;
    glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
    // A request for 16 samples on a context that allows 8 becomes 8, and a negative one becomes 0,
    // which means no multisampling.
    samples_ = std::clamp(options.samples, 0, int(maxSamples));
    glGenFramebuffers(1, &framebuffer_);
    glGenRenderbuffers(1, &colorBuffer_);
    glGenFramebuffers(1, &drawFramebuffer_);
    glGenRenderbuffers(1, &drawColor_);
    glGenRenderbuffers(1, &drawDepth_);
    const Vec2 size = surface_->pixelSize();
    EnsureTarget(int(size.x), int(size.y));
    // This examines drawFramebuffer_, which EnsureTarget has left bound with its storage attached.
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        return Failure{"the GL context cannot render into an offscreen framebuffer of " +
                       std::to_string(targetWidth_) + "x" + std::to_string(targetHeight_) +
                       " with " + std::to_string(samples_) + " samples"};
    }
    // Picks up an error left by the calls above, which report nothing themselves. An invalid
    // operation, for example, would read 0x0502.
    if (const GLenum code = glGetError(); code != GL_NO_ERROR) {
        char hex[16];
        std::snprintf(hex, sizeof hex, "0x%04X", code);
        return Failure{std::string("setting up OpenGL failed with GL error ") + hex};
    }
    return {};
}

// Frames are drawn into a framebuffer of our own and copied to the window, so that a screenshot
// reads back exactly what was drawn even from a hidden window, whose pixels the system may drop.
void GlRenderer::EnsureTarget(int width, int height) {
    // A window can report a size of zero, for instance while minimized. At least one pixel is kept
    // so that the framebuffers stay complete.
    width = std::max(width, 1);
    height = std::max(height, 1);
    glBindFramebuffer(GL_FRAMEBUFFER, drawFramebuffer_);
    if (width == targetWidth_ && height == targetHeight_) {
        return;
    }
    targetWidth_ = width;
    targetHeight_ = height;
    // New storage has undefined contents, so the previous frame can no longer be captured.
    drewFrame_ = false;
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    glBindRenderbuffer(GL_RENDERBUFFER, colorBuffer_);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colorBuffer_);
    glBindFramebuffer(GL_FRAMEBUFFER, drawFramebuffer_);
    glBindRenderbuffer(GL_RENDERBUFFER, drawColor_);
    // Colour and depth take the same sample count, as a framebuffer whose attachments differ in it
    // is incomplete.
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples_, GL_RGBA8, width, height);
    glBindRenderbuffer(GL_RENDERBUFFER, drawDepth_);
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples_, GL_DEPTH_COMPONENT24, width,
                                     height);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, drawColor_);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, drawDepth_);
}

void GlRenderer::Draw(const RenderFrame& frame) {
    const Vec2 pixels = surface_->pixelSize();
    // Published before anything is drawn, so that Screen and this frame work from the same window
    // size.
    Screen::SetWindowSize(pixels);
    EnsureTarget(int(pixels.x), int(pixels.y));
    const Letterbox letterbox{Vec2(float(targetWidth_), float(targetHeight_))};

    // glClear obeys the scissor box and the depth mask, so both are reset to let it reach the
    // whole target. Black stays visible where no camera draws, such as in the letterbox bars.
    glDisable(GL_SCISSOR_TEST);
    glViewport(0, 0, targetWidth_, targetHeight_);
    glClearColor(0, 0, 0, 1);
    glClearDepth(1.0);
    glDepthMask(GL_TRUE);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glEnable(GL_BLEND);
    // Alpha has factors of its own so that the target stays opaque: a source alpha of 0.5 over 1
    // gives 0.5 + 1 * 0.5 = 1. With the colour factors it would be 0.25 + 0.5 = 0.75.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);

    // The frame is const, so indices are sorted instead of cameras. Lower depth is drawn first and
    // ends up underneath; the stable sort keeps cameras of equal depth in the frame's order.
    cameraOrder_.resize(frame.cameras.size());
    std::iota(cameraOrder_.begin(), cameraOrder_.end(), std::size_t{0});
    std::stable_sort(cameraOrder_.begin(), cameraOrder_.end(), [&](std::size_t a, std::size_t b) {
        return frame.cameras[a].depth < frame.cameras[b].depth;
    });
    for (std::size_t index : cameraOrder_) {
        DrawCamera(frame, frame.cameras[index], letterbox);
    }
    DrawOverlay(frame, letterbox);

    // Blits obey the scissor test too. The first one resolves the samples, which requires source
    // and destination rectangles of equal size, and the second copies the resolved picture to the
    // window, framebuffer 0.
    glDisable(GL_SCISSOR_TEST);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, drawFramebuffer_);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, framebuffer_);
    glBlitFramebuffer(0, 0, targetWidth_, targetHeight_, 0, 0, targetWidth_, targetHeight_,
                      GL_COLOR_BUFFER_BIT, GL_NEAREST);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer_);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glBlitFramebuffer(0, 0, targetWidth_, targetHeight_, 0, 0, targetWidth_, targetHeight_,
                      GL_COLOR_BUFFER_BIT, GL_NEAREST);
    glBindFramebuffer(GL_FRAMEBUFFER, drawFramebuffer_);
    // Set once framebuffer_ holds the resolved frame; from here until the next change of size
    // Capture can read it.
    drewFrame_ = true;
    surface_->Present();
}

void GlRenderer::DrawCamera(const RenderFrame& frame, const CameraView& camera,
                            const Letterbox& letterbox) {
    const IntRect area =
        ToPixels(letterbox.ScreenRectToWindow(camera.viewport), letterbox.content());
    if (area.width <= 0 || area.height <= 0) {
        return;
    }
    glViewport(area.x, area.y, area.width, area.height);
    // The viewport does not limit glClear; only the scissor box keeps this camera's clear from
    // wiping what other cameras have drawn.
    glScissor(area.x, area.y, area.width, area.height);
    glEnable(GL_SCISSOR_TEST);
    glDepthMask(GL_TRUE);
    // With a clear mode other than these two, both colour and depth from earlier cameras are kept.
    if (camera.clear == ClearMode::Color) {
        glClearColor(camera.background.r, camera.background.g, camera.background.b, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    } else if (camera.clear == ClearMode::DepthOnly) {
        glClear(GL_DEPTH_BUFFER_BIT);
    }
    const Mat4 viewProjection = camera.projection * camera.view;
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glEnable(GL_CULL_FACE);
    glUseProgram(meshProgram_);
    glUniformMatrix4fv(meshUniforms_.viewProjection, 1, GL_FALSE, &viewProjection[0][0]);
    // Normalizing a zero vector would give NaN and spoil the lighting, so a missing direction
    // becomes light from straight above.
    const Vec3 light = glm::length(frame.lightDirection) > 0 ? glm::normalize(frame.lightDirection)
                                                             : Vec3(0, 1, 0);
    glUniform3f(meshUniforms_.light, light.x, light.y, light.z);
    glUniform3f(meshUniforms_.lightColor, frame.lightColor.r, frame.lightColor.g,
                frame.lightColor.b);
    glUniform1f(meshUniforms_.ambient, frame.ambient);

    // Opaque shapes first; see-through ones after the lines, farthest first, without hiding
    // what lies behind them.
    order_.clear();
    // Meshes with alpha 1 or more are drawn at once, those between 0 and 1 are put off, and those
    // at 0 or below are dropped.
    for (std::size_t i = 0; i < frame.meshes.size(); ++i) {
        if (frame.meshes[i].color.a >= 1.0f) {
            DrawMesh(frame.meshes[i], camera.view);
        } else if (frame.meshes[i].color.a > 0.0f) {
            order_.push_back(i);
        }
    }
    // Ribbons and discs are flat and may show either side, so culling is off for them. They are
    // still tested against the depth of the opaque meshes but write none, so they cannot hide what
    // is drawn later.
    glDisable(GL_CULL_FACE);
    glDepthMask(GL_FALSE);
    DrawShadows(frame, viewProjection);
    // Set here rather than relied on, because DrawShadows uses another program and returns early,
    // binding nothing, when there are no shadows.
    glUseProgram(lineProgram_);
    glUniformMatrix4fv(lineUniforms_.viewProjection, 1, GL_FALSE, &viewProjection[0][0]);
    glBindVertexArray(lineVao_);
    for (const LineItem& line : frame.lines) {
        DrawLine(frame, line, camera);
    }
    if (!order_.empty()) {
        // The depth of a mesh is the view-space z of its origin, the fourth column of its model
        // matrix. The camera looks towards negative z, so ascending order puts -10 before -2, the
        // farther one first. Meshes are sorted as wholes, not by triangle.
        auto depth = [&](std::size_t i) { return (camera.view * frame.meshes[i].model[3]).z; };
        std::stable_sort(order_.begin(), order_.end(),
                         [&](std::size_t a, std::size_t b) { return depth(a) < depth(b); });
        glEnable(GL_CULL_FACE);
        // Uniform values belong to the program, so the view, light and ambient set above still
        // apply. The depth mask is still off here.
        glUseProgram(meshProgram_);
        for (std::size_t i : order_) {
            DrawMesh(frame.meshes[i], camera.view);
        }
    }
    // The overlay sets none of these itself: it relies on culling and the depth test being off
    // when the cameras are done.
    glDepthMask(GL_TRUE);
    glDisable(GL_CULL_FACE);
    glDisable(GL_DEPTH_TEST);
    glBindVertexArray(0);
}

// Sets the uniforms that vary by mesh and draws it. The mesh program must already be in use with
// the camera and light uniforms set; the view is needed here only to work out the winding.
void GlRenderer::DrawMesh(const MeshItem& item, const Mat4& view) {
    const glm::mat3 linear(item.model);
    const float determinant = glm::determinant(linear);
    // The check also protects the inverse below, which divides by the determinant. An even scale
    // of 0.001 gives 1e-9 and is still drawn; a NaN or infinity in the matrix is skipped.
    if (!std::isfinite(determinant) || std::abs(determinant) < 1e-12f) {
        return;  // flattened to nothing (a zero scale): no area to draw
    }
    // The inverse transpose keeps normals at right angles to the surface under uneven scales.
    // Stretching x by 2 turns the slope direction (1, -1, 0) into (2, -1, 0) and the normal (1, 1,
    // 0) into (0.5, 1, 0), whose dot product is still 0.
    const glm::mat3 normalMatrix = glm::transpose(glm::inverse(linear));
    // A mirroring transform (one negative scale, or the view's change of handedness) turns the
    // triangles' winding over; the faces that count as front follow it.
    glFrontFace(glm::determinant(glm::mat3(view) * linear) > 0 ? GL_CCW : GL_CW);
    glUniformMatrix4fv(meshUniforms_.model, 1, GL_FALSE, &item.model[0][0]);
    glUniformMatrix3fv(meshUniforms_.normalMatrix, 1, GL_FALSE, &normalMatrix[0][0]);
    SetColor(meshUniforms_.color, item.color);
    glUniform1i(meshUniforms_.unlit, item.unlit ? 1 : 0);
    const gl::GpuMesh& mesh = meshes_->Get(item);
    glBindVertexArray(mesh.vao);
    // The null pointer means offset 0 in the index buffer recorded by the mesh's vertex array.
    // Indices are 32 bits wide.
    glDrawElements(GL_TRIANGLES, mesh.indexCount, GL_UNSIGNED_INT, nullptr);
}

// Shadow discs lie on the ground over what is drawn there, lifted towards the camera by the
// polygon offset so that the ground does not cut them; overlapping discs darken each other.
void GlRenderer::DrawShadows(const RenderFrame& frame, const Mat4& viewProjection) {
    if (frame.shadows.empty()) {
        return;
    }
    glUseProgram(shadowProgram_);
    glUniformMatrix4fv(shadowUniforms_.viewProjection, 1, GL_FALSE, &viewProjection[0][0]);
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(-1.0f, -4.0f);
    glBindVertexArray(lineVao_);
    glBindBuffer(GL_ARRAY_BUFFER, lineVbo_);
    for (const ShadowItem& shadow : frame.shadows) {
        // The negated comparisons skip a NaN as well as zero and negative values.
        if (!(shadow.opacity > 0) || !(shadow.radius > 0)) {
            continue;
        }
        const Vec3 c = shadow.centre;
        const float r = shadow.radius;
        // A flat square of side 2r around the centre, at the centre's height. The second pair of
        // numbers runs from -1 to 1 across it, which the fragment shader turns into a distance
        // from the middle to cut out the disc.
        const LineVertex a{c + Vec3(-r, 0, -r), {-1, -1}}, b{c + Vec3(r, 0, -r), {1, -1}};
        const LineVertex d{c + Vec3(r, 0, r), {1, 1}}, e{c + Vec3(-r, 0, r), {-1, 1}};
        const LineVertex quad[] = {a, b, d, a, d, e};
        glUniform1f(shadowUniforms_.opacity, shadow.opacity);
        // Each disc replaces the buffer's contents just before its own draw call, because the
        // opacity is a uniform and can differ between discs.
        glBufferData(GL_ARRAY_BUFFER, sizeof quad, quad, GL_STREAM_DRAW);
        glDrawArrays(GL_TRIANGLES, 0, 6);
    }
    glDisable(GL_POLYGON_OFFSET_FILL);
}

// Lines are ribbons facing the camera, one quad per segment; the distance along the line runs on
// across segments so that the dots keep their spacing around bends.
void GlRenderer::DrawLine(const RenderFrame& frame, const LineItem& line,
                          const CameraView& camera) {
    // Such a line is skipped whole. The sum is made in size_t before it is compared, so that a
    // range reaching past the end of linePoints is caught ahead of the loop that indexes it.
    if (line.count < 2 || !(line.width > 0) || line.color.a <= 0 ||
        std::size_t(line.first) + line.count > frame.linePoints.size()) {
        return;
    }
    lineVertices_.clear();
    const float half = line.width / 2;
    float along = 0;
    // A line of n points has n - 1 segments; consecutive points need not differ.
    for (std::uint32_t i = line.first; i + 1 < line.first + line.count; ++i) {
        const Vec3 p0 = frame.linePoints[i];
        const Vec3 p1 = frame.linePoints[i + 1];
        const Vec3 direction = p1 - p0;
        const float length = glm::length(direction);
        // A repeated point has no direction to build a ribbon from. Skipping it leaves the running
        // distance as it was, so the dots carry on undisturbed.
        if (!(length > 1e-6f) || !std::isfinite(length)) {
            continue;
        }
        // At right angles both to the segment and to the sight line to its middle, which turns the
        // ribbon's flat side to the camera.
        Vec3 side = glm::cross(direction, camera.position - (p0 + p1) * 0.5f);
        // When the camera looks straight along the segment the cross product vanishes and cannot
        // be normalized. The up axis stands in, or the x axis if the segment is itself nearly
        // vertical, as up would then fail in the same way.
        if (glm::length(side) < 1e-6f * length) {
            side = glm::cross(
                direction, std::abs(direction.y) < 0.9f * length ? Vec3(0, 1, 0) : Vec3(1, 0, 0));
        }
        side = glm::normalize(side) * half;
        // With width 0.2 the dots repeat every 0.4. If the first segment is 1.0 long, the next
        // starts at 1.0, which is 0.2 into the third repeat, so it begins in the gap instead of
        // with a new dot.
        const float next = along + length;
        const LineVertex a{p0 - side, {along, -1}}, b{p0 + side, {along, 1}};
        const LineVertex c{p1 + side, {next, 1}}, d{p1 - side, {next, -1}};
        lineVertices_.insert(lineVertices_.end(), {a, b, c, a, c, d});
        along = next;
    }
    if (lineVertices_.empty()) {
        return;
    }
    SetColor(lineUniforms_.color, line.color);
    glUniform1f(lineUniforms_.width, line.width);
    glUniform1i(lineUniforms_.dotted, line.dotted ? 1 : 0);
    // glBufferData writes to whichever buffer is bound, so this must come before it. The program
    // and the vertex array are those DrawCamera bound before its loop.
    glBindBuffer(GL_ARRAY_BUFFER, lineVbo_);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(lineVertices_.size() * sizeof(LineVertex)),
                 lineVertices_.data(), GL_STREAM_DRAW);
    glDrawArrays(GL_TRIANGLES, 0, GLsizei(lineVertices_.size()));
}

// Draws the items in list order, later ones on top, since there is no depth test here. Each item
// gets its own clip box, texture, mode and draw call.
void GlRenderer::DrawOverlay(const RenderFrame& frame, const Letterbox& letterbox) {
    if (frame.overlay.empty()) {
        return;
    }
    const Rect content = letterbox.content();
    const IntRect area = ToPixels(content, content);
    if (area.width <= 0 || area.height <= 0) {
        return;
    }
    glViewport(area.x, area.y, area.width, area.height);
    glEnable(GL_SCISSOR_TEST);
    glUseProgram(overlayProgram_);
    // Maps the reference size onto the viewport with y pointing up, so item coordinates stay the
    // same at any window size.
    const Mat4 projection =
        glm::ortho(0.0f, float(kReferenceWidth), 0.0f, float(kReferenceHeight), -1.0f, 1.0f);
    glUniformMatrix4fv(overlayUniforms_.projection, 1, GL_FALSE, &projection[0][0]);
    // The sampler reads texture unit 0, and unit 0 is made active so that the glBindTexture calls
    // below act on it.
    glUniform1i(overlayUniforms_.texture, 0);
    glActiveTexture(GL_TEXTURE0);
    glBindVertexArray(overlayVao_);

    for (const OverlayItem& item : frame.overlay) {
        if (item.color.a <= 0) {
            continue;
        }
        // A clip is given in screen units and becomes window pixels, cut to the letterboxed
        // content. The item's transform does not move it. Without a clip the whole content area is
        // used.
        const IntRect clip =
            item.clip ? ToPixels(letterbox.ScreenRectToWindow(*item.clip), content) : area;
        if (clip.width <= 0 || clip.height <= 0) {
            continue;
        }
        glScissor(clip.x, clip.y, clip.width, clip.height);
        // Takes a point from the item's own space to reference units and drops z and w.
        auto corner = [&](float x, float y) { return Vec2(item.transform * Vec4(x, y, 0, 1)); };
        overlayVertices_.clear();
        if (item.kind == OverlayItem::Kind::Quad) {
            Rect r = item.rect;
            if (item.sprite.empty()) {
                glUniform1i(overlayUniforms_.mode, 0);
            } else {
                // Fetched before the bind on purpose: the first use of a name uploads a texture
                // and so changes what is bound.
                const gl::SpriteCache::Sprite& sprite = sprites_->Get(item.sprite);
                glUniform1i(overlayUniforms_.mode, 1);
                glBindTexture(GL_TEXTURE_2D, sprite.texture);
                if (item.preserveAspect) {
                    r = FitAspect(r, float(sprite.width) / float(sprite.height));
                }
            }
            // The image's top row is uploaded first and lies at v = 0, so the top corners get v 0
            // and the bottom ones v 1.
            const OverlayVertex bl{corner(r.x, r.y), {0, 1}},
                br{corner(r.x + r.width, r.y), {1, 1}};
            const OverlayVertex tr{corner(r.x + r.width, r.y + r.height), {1, 0}};
            const OverlayVertex tl{corner(r.x, r.y + r.height), {0, 0}};
            overlayVertices_.insert(overlayVertices_.end(), {bl, br, tr, bl, tr, tl});
        } else {
            // Window pixels per unit of the item's space, measured along its y axis: a transform
            // that doubles the size under a letterbox scale of 1.5 gives 3.
            const float scale = glm::length(Vec3(item.transform[1])) * letterbox.scale();
            gl::Font& font = item.bold ? *boldFont_ : *font_;
            // Runs before the texture is bound below, so a texture bound in the course of the
            // layout cannot end up in the draw. The quads come back in the item's space and go
            // through corner like a sprite's.
            font.Layout(item, scale, glyphs_);
            for (const gl::GlyphQuad& g : glyphs_) {
                const OverlayVertex bl{corner(g.x0, g.y0), {g.u0, g.v0}},
                    br{corner(g.x1, g.y0), {g.u1, g.v0}};
                const OverlayVertex tr{corner(g.x1, g.y1), {g.u1, g.v1}},
                    tl{corner(g.x0, g.y1), {g.u0, g.v1}};
                overlayVertices_.insert(overlayVertices_.end(), {bl, br, tr, bl, tr, tl});
            }
            glUniform1i(overlayUniforms_.mode, 2);
            glBindTexture(GL_TEXTURE_2D, font.texture());
        }
        SetColor(overlayUniforms_.color, item.color);
        DrawOverlayVertices(overlayVertices_);
    }
    // The scissor test is turned off again so that the last item's clip box does not carry over.
    glBindVertexArray(0);
    glDisable(GL_SCISSOR_TEST);
}

// Uploads one item's triangles and draws them. DrawOverlay must have bound the overlay's vertex
// array and set the program, texture and colour. Text that yields no glyphs ends here without a
// draw call.
void GlRenderer::DrawOverlayVertices(const std::vector<OverlayVertex>& vertices) {
    if (vertices.empty()) {
        return;
    }
    glBindBuffer(GL_ARRAY_BUFFER, overlayVbo_);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(vertices.size() * sizeof(OverlayVertex)),
                 vertices.data(), GL_STREAM_DRAW);
    glDrawArrays(GL_TRIANGLES, 0, GLsizei(vertices.size()));
}

Result<Image> GlRenderer::Capture() {
    // Also the case right after a change of target size, until the next Draw has finished.
    if (!drewFrame_) {
        return Failure{"no frame has been drawn at the current window size yet"};
    }
    Image image;
    image.width = targetWidth_;
    image.height = targetHeight_;
    image.rgba.resize(std::size_t(image.width) * std::size_t(image.height) * 4);
    std::vector<std::uint8_t> rows(image.rgba.size());
    // glReadPixels cannot read a multisampled framebuffer, so the resolved one is used. This
    // binding stays behind; EnsureTarget binds its own at the start of the next Draw.
    glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer_);
    // Rows are stored without padding, as the stride below assumes.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, image.width, image.height, GL_RGBA, GL_UNSIGNED_BYTE, rows.data());
    // GL rows start at the bottom; image rows at the top. The window is opaque: so is the picture.
    const std::size_t stride = std::size_t(image.width) * 4;
    // Turns the picture over: with a height of 3, image rows 0, 1 and 2 come from GL rows 2, 1 and
    // 0.
    for (int y = 0; y < image.height; ++y) {
        std::copy_n(rows.data() + std::size_t(image.height - 1 - y) * stride, stride,
                    image.rgba.data() + std::size_t(y) * stride);
    }
    // Alpha is the fourth byte of a pixel, so the loop visits 3, 7, 11 and so on.
    for (std::size_t i = 3; i < image.rgba.size(); i += 4) {
        image.rgba[i] = 255;
    }
    return image;
}

}  // namespace

// Prefers the font among the program's own resources and otherwise names the one in the system
// folder. That second path is not checked here, so a missing file shows up only when the font is
// opened.
std::string DefaultFontPath(bool bold) {
    const char* file = bold ? "DejaVuSans-Bold.ttf" : "DejaVuSans.ttf";
    const std::string own = std::string(NOUGHTS_RESOURCE_DIR) + "/fonts/" + file;
    std::error_code ec;
    // The overload with an error code returns false on failure instead of throwing, so an
    // unreadable folder also leads to the system font.
    if (std::filesystem::is_regular_file(own, ec)) {
        return own;
    }
    return std::string(NOUGHTS_SYSTEM_FONT_DIR) + "/" + file;
}

// Takes ownership of the surface. If Init fails, the renderer is destroyed on return and the
// surface with it, so the caller keeps only the error message.
Result<std::unique_ptr<Renderer>> CreateGlRendererOn(std::unique_ptr<GlSurface> surface,
                                                     const GlOptions& options) {
    if (!surface) {
        return Failure{"no GL surface to draw on"};
    }
    auto renderer = std::make_unique<GlRenderer>(std::move(surface));
    if (const Result<> ready = renderer->Init(options); !ready) {
        return Failure{ready.error()};
    }
    return std::unique_ptr<Renderer>(std::move(renderer));
}

}  // namespace engine
