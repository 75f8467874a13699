/*
 * Enters each light and blob shadow in the shared list of its own type when enabled, and removes
 * it when disabled.
 */
#include "platform/render/light.h"

#include "platform/render/detail/drawables.h"

namespace engine {

void Light::OnEnable() {
    detail::Drawables<Light>::Add(this);
}
void Light::OnDisable() {
    detail::Drawables<Light>::Remove(this);
}

void BlobShadow::OnEnable() {
    detail::Drawables<BlobShadow>::Add(this);
}
void BlobShadow::OnDisable() {
    detail::Drawables<BlobShadow>::Remove(this);
}

}  // namespace engine
