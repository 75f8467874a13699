#pragma once

#include <memory>

#include "platform/core/system.h"
#include "platform/render/render_frame.h"
#include "platform/render/renderer.h"

namespace engine {

// Fills frame (emptied first) with what the scene shows: the cameras that are enabled on active
// objects, in ascending depth; the enabled mesh renderers and the enabled line renderers with two
// points or more; then the frame sources' items (see frame_sources.h).
void BuildSceneFrame(RenderFrame& frame);

// The last step of every frame: builds the frame from the scene and hands it to the backend (an
// empty one to a backend that wants no frames).
//   world.AddSystem<RenderSystem>(std::make_unique<NullRenderer>());
class RenderSystem : public System {
public:
    explicit RenderSystem(std::unique_ptr<Renderer> renderer);

    void Render() override;

    Renderer& renderer() const { return *renderer_; }
    // The frame drawn last (empty before the first, and always for a renderer that wants none).
    const RenderFrame& frame() const { return frame_; }

private:
    std::unique_ptr<Renderer> renderer_;
    RenderFrame frame_;
};

// Registers Camera, MeshRenderer, LineRenderer, Light and BlobShadow with their file fields, and
// the Shape and CameraClearFlags enums, for scene and template files.
void RegisterRenderTypes();

}  // namespace engine
