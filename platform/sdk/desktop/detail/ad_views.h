// What the simulated ad network puts on screen: the full-screen placeholder of a shown ad (a title,
// the placement, a countdown with a progress bar, and a close button "AdClose") and the banner
// strip at the bottom. Widgets of our own, built in the current world.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "platform/core/ref.h"
#include "platform/sdk/sdk.h"

namespace engine {
class RectTransform;
class SceneObject;
class Text;
class Transform;
}  // namespace engine

namespace engine::sdk::detail {

struct AdView {
    Ref<SceneObject> root;
    Ref<Text> countdown;
    Ref<RectTransform> progress;

    // The countdown's text and the share of the ad played (0 to 1).
    void Show(const std::string& text, float played) const;
};

// Over everything else, and a pointer target in full, so that nothing under the ad takes a press:
// `onClick` runs for a press on the ad, `onClose` for one on its close button.
AdView BuildAdView(Transform& parent, AdFormat format, std::string_view placement,
                   std::function<void()> onClick, std::function<void()> onClose);

// Over the game but under a shown ad.
SceneObject& BuildBannerView(Transform* parent, std::function<void()> onClick);

}  // namespace engine::sdk::detail
