/*
 * Collects the scene's drawables into one RenderFrame and passes it to the backend.
 * BuildSceneFrame empties the frame, fills it from the per-type Drawables lists and calls the
 * frame sources last, so their items join a frame that already holds the scene.
 * RegisterRenderTypes stands apart from that path and gives the type registry the names of
 * components, fields and enum values.
 */
#include "platform/render/render_system.h"

#include <algorithm>
#include <utility>

#include "platform/core/reflection.h"
#include "platform/core/transform.h"
#include "platform/render/camera.h"
#include "platform/render/detail/drawables.h"
#include "platform/render/frame_sources.h"
#include "platform/render/light.h"
#include "platform/render/line_renderer.h"
#include "platform/render/mesh_renderer.h"

namespace engine {

namespace {

void AddLightAndShadows(RenderFrame& frame) {
    const std::vector<Light*>& lights = detail::Drawables<Light>::list();
    if (!lights.empty()) {
        // A frame holds one directional light, so the first in the list is used and further ones
        // are ignored.
        const Light& light = *lights.front();
        // The frame stores the direction towards the light, the reverse of the way it shines,
        // hence the minus.
        frame.lightDirection = -light.transform().forward();
        frame.lightColor = light.color;
        frame.ambient = Clamp01(light.ambient);
    }
    for (const BlobShadow* shadow : detail::Drawables<BlobShadow>::list()) {
        const Vec3 at = shadow->transform().position();
        // An object below its ground height counts as standing on it, which keeps fade from
        // exceeding 1.
        const float height = std::max(0.0f, at.y - shadow->groundHeight);
        // With fadeHeight 4, an object 1 above the ground gets fade 1 - 1/4 = 0.75: its shadow has
        // 0.7 + 0.3 * 0.75 = 0.925 of the radius and 0.75 of the opacity. A fadeHeight of zero or
        // less means no fading and skips the division.
        const float fade = shadow->fadeHeight > 0 ? 1 - height / shadow->fadeHeight : 1;
        // At fadeHeight and above there is no shadow left to draw. The negated test drops a NaN
        // radius along with zero and negative ones.
        if (fade <= 0 || !(shadow->radius > 0)) {
            continue;
        }
        frame.shadows.push_back({Vec3(at.x, shadow->groundHeight, at.z),
                                 shadow->radius * (0.7f + 0.3f * fade),
                                 Clamp01(shadow->opacity) * fade});
    }
}

}  // namespace

void BuildSceneFrame(RenderFrame& frame) {
    frame.Clear();
    for (const Camera* camera : detail::Drawables<Camera>::list()) {
        frame.cameras.push_back(camera->view());
    }
    // Stable, so cameras of equal depth keep their list order and the sort never changes which of
    // them draws over the other.
    std::stable_sort(frame.cameras.begin(), frame.cameras.end(),
                     [](const CameraView& a, const CameraView& b) { return a.depth < b.depth; });
    for (const MeshRenderer* mesh : detail::Drawables<MeshRenderer>::list()) {
        frame.meshes.push_back(
            {mesh->shape, mesh->transform().localToWorld(), mesh->color, mesh->mesh, mesh->unlit});
    }
    AddLightAndShadows(frame);
    // Kept between calls to reuse its memory. Every call shares it, so two frames must not be
    // built on different threads at once.
    static std::vector<Vec3> points;
    for (const LineRenderer* line : detail::Drawables<LineRenderer>::list()) {
        if (line->positionCount() < 2) {
            continue;
        }
        line->GetWorldPositions(points);
        // AddLine copies the points into the frame, which frees the buffer for the next line.
        LineItem& item = frame.AddLine(points.data(), std::uint32_t(points.size()));
        item.width = line->width;
        item.color = line->color;
        item.dotted = line->dotted;
    }
    FrameSources::Contribute(frame);
}

RenderSystem::RenderSystem(std::unique_ptr<Renderer> renderer) : renderer_(std::move(renderer)) {}

void RenderSystem::Render() {
    // Draw runs either way, so a backend that wants no frames still gets its call.
    if (renderer_->wantsFrames()) {
        BuildSceneFrame(frame_);
    }
    renderer_->Draw(frame_);
}

// The quoted names are what files refer to: renaming a C++ member is harmless to them, changing a
// string is not.
void RegisterRenderTypes() {
    TypeRegistry::RegisterEnum<Shape>("Shape", {{"Box", Shape::Box},
                                                {"Sphere", Shape::Sphere},
                                                {"Capsule", Shape::Capsule},
                                                {"Cylinder", Shape::Cylinder},
                                                {"Plane", Shape::Plane},
                                                {"Quad", Shape::Quad}});
    // A sky is drawn as its colour.
    TypeRegistry::RegisterEnum<ClearMode>("CameraClearFlags", {{"SolidColor", ClearMode::Color},
                                                               {"Skybox", ClearMode::Color},
                                                               {"Depth", ClearMode::DepthOnly},
                                                               {"Nothing", ClearMode::Nothing}});
    TypeRegistry::Register<Camera>("Camera")
        .Field("fieldOfView", &Camera::fieldOfView)
        .Field("nearClipPlane", &Camera::nearClipPlane)
        .Field("farClipPlane", &Camera::farClipPlane)
        .Field("clearFlags", &Camera::clearFlags)
        .Field("backgroundColor", &Camera::backgroundColor)
        .Field("depth", &Camera::depth);
    TypeRegistry::Register<MeshRenderer>("MeshRenderer")
        .Field("shape", &MeshRenderer::shape)
        .Field("color", &MeshRenderer::color)
        .Field("mesh", &MeshRenderer::mesh)
        .Field("unlit", &MeshRenderer::unlit);
    TypeRegistry::Register<Light>("Light")
        .Field("color", &Light::color)
        .Field("ambient", &Light::ambient);
    TypeRegistry::Register<BlobShadow>("BlobShadow")
        .Field("radius", &BlobShadow::radius)
        .Field("opacity", &BlobShadow::opacity)
        .Field("groundHeight", &BlobShadow::groundHeight)
        .Field("fadeHeight", &BlobShadow::fadeHeight);
    TypeRegistry::Register<LineRenderer>("LineRenderer")
        .Field("positions", &LineRenderer::positions_)
        .Field("width", &LineRenderer::width)
        .Field("color", &LineRenderer::color)
        .Field("dotted", &LineRenderer::dotted)
        .Field("useWorldSpace", &LineRenderer::useWorldSpace);
}

}  // namespace engine
