/*
 * Enabling puts the renderer in the list of mesh drawables; disabling takes it out again.
 */
#include "platform/render/mesh_renderer.h"

#include "platform/render/detail/drawables.h"

namespace engine {

void MeshRenderer::OnEnable() {
    detail::Drawables<MeshRenderer>::Add(this);
}
void MeshRenderer::OnDisable() {
    detail::Drawables<MeshRenderer>::Remove(this);
}

}  // namespace engine
