/*
 * Builds the widget trees for a placeholder ad and a banner strip in the current world. Each
 * builder makes a root object with its own canvas and sort order, hangs labels, images and buttons
 * below it through the small helpers, and passes the caller's callbacks to the buttons. The
 * full-screen builder hands back references to the parts that change, and AdView::Show later
 * writes the countdown and bar width through them. Nothing here keeps time or destroys what it
 * built.
 */
#include "platform/sdk/desktop/detail/ad_views.h"

#include <algorithm>
#include <utility>

#include "platform/core/scene_object.h"
#include "platform/core/world.h"
#include "platform/widgets/button.h"
#include "platform/widgets/canvas.h"
#include "platform/widgets/graphic.h"
#include "platform/widgets/rect_transform.h"

namespace engine::sdk::detail {

namespace {

constexpr int kAdSortOrder = 200;  // over the loading shield and the splash
// Must stay below kAdSortOrder, or the strip would lie over a shown ad.
constexpr int kBannerSortOrder = 80;
constexpr float kBannerHeight = 170.0f;
constexpr float kProgressWidth = 800.0f;
constexpr float kProgressHeight = 24.0f;
const Color kAdBackground{0.06f, 0.09f, 0.13f, 1.0f};
const Color kAdText{0.95f, 0.95f, 0.95f, 1.0f};
const Color kAdAccent{0.98f, 0.76f, 0.18f, 1.0f};
const Color kAdControl{0.25f, 0.28f, 0.33f, 1.0f};
const Color kBannerBackground{0.15f, 0.35f, 0.55f, 1.0f};

// Reuses the object's rect when it already has one. With equal anchors `sizeDelta` is the whole
// size; with anchors {0, 0} and {1, 1} it is added to the parent's size, so zero fills the parent.
// The rect is returned so that callers can go on to change the pivot.
RectTransform& Place(SceneObject& object, Vec2 anchorMin, Vec2 anchorMax, Vec2 sizeDelta,
                     Vec2 position = {0.0f, 0.0f}) {
    RectTransform* rect = object.GetComponent<RectTransform>();
    if (rect == nullptr)
        rect = &object.AddComponent<RectTransform>();
    rect->SetAnchorMin(anchorMin);
    rect->SetAnchorMax(anchorMax);
    rect->SetSizeDelta(sizeDelta);
    rect->SetAnchoredPosition(position);
    return *rect;
}

SceneObject& Child(SceneObject& parent, std::string name) {
    return World::Current().CreateObject(std::move(name), &parent.transform());
}

// Both anchors are the same point, so `size` is the label's full size. Labels are no raycast
// targets, which leaves a press over the text to the button graphic behind it.
Text& AddLabel(SceneObject& parent, std::string name, float fontSize, Color color, Vec2 anchor,
               Vec2 size) {
    SceneObject& object = Child(parent, std::move(name));
    Place(object, anchor, anchor, size);
    Text& text = object.AddComponent<Text>();
    text.SetFontSize(fontSize);
    text.SetColor(color);
    text.SetAlignment(TextAnchor::MiddleCenter);
    text.SetRaycastTarget(false);
    return text;
}

UiImage& AddImage(SceneObject& object, Color color, bool takesPresses) {
    UiImage& image = object.AddComponent<UiImage>();
    image.SetColor(color);
    image.SetRaycastTarget(takesPresses);
    return image;
}

void AddButton(SceneObject& object, Graphic& target, std::function<void()> onClick) {
    Button& button = object.AddComponent<Button>();
    button.SetTargetGraphic(&target);
    button.onClick.AddListener(std::move(onClick));
}

}  // namespace

void AdView::Show(const std::string& text, float played) const {
    // Each reference is checked on its own, so a label or bar that no longer resolves is skipped
    // and the other is still updated.
    if (Text* label = countdown.get())
        label->SetText(text);
    // A share of 0.25 gives a width of 800 * 0.25 = 200; 1.3 is clamped to 1 and gives 800, so the
    // fill can't outgrow its track.
    if (RectTransform* bar = progress.get())
        bar->SetSizeDelta({kProgressWidth * std::clamp(played, 0.0f, 1.0f), kProgressHeight});
}

AdView BuildAdView(Transform& parent, AdFormat format, std::string_view placement,
                   std::function<void()> onClick, std::function<void()> onClose) {
    SceneObject& view = World::Current().CreateObject("AdView", &parent);
    Place(view, {0.0f, 0.0f}, {1.0f, 1.0f}, {0.0f, 0.0f});
    view.AddComponent<Canvas>().SetSortOrder(kAdSortOrder);
    AddButton(view, AddImage(view, kAdBackground, true), std::move(onClick));

    const bool rewarded = format == AdFormat::Rewarded;
    AddLabel(view, "AdTitle", 96.0f, kAdAccent, {0.5f, 0.62f}, {1000.0f, 160.0f})
        .SetText(rewarded ? "Rewarded video" : "Interstitial ad");
    AddLabel(view, "AdNetworkName", 44.0f, kAdText, {0.5f, 0.54f}, {1000.0f, 80.0f})
        .SetText("Simulated ad network");
    AddLabel(view, "AdPlacement", 40.0f, kAdText, {0.5f, 0.50f}, {1000.0f, 80.0f})
        .SetText("Placement: " +
                 (placement.empty() ? std::string("none") : std::string(placement)));
    Text& countdown =
        AddLabel(view, "AdCountdown", 72.0f, kAdText, {0.5f, 0.40f}, {1000.0f, 120.0f});

    // The progress: a track and its fill, growing from the left.
    SceneObject& track = Child(view, "AdProgress");
    Place(track, {0.5f, 0.33f}, {0.5f, 0.33f}, {kProgressWidth, kProgressHeight});
    AddImage(track, kAdControl, false);
    SceneObject& fill = Child(track, "AdProgressFill");
    RectTransform& fillRect = Place(fill, {0.0f, 0.5f}, {0.0f, 0.5f}, {0.0f, kProgressHeight});
    // The pivot on the left edge makes a wider fill extend to the right only; a centred one would
    // spread it to both sides. The position is set again afterwards so that the zero offset holds
    // for the new pivot.
    fillRect.SetPivot({0.0f, 0.5f});
    fillRect.SetAnchoredPosition({0.0f, 0.0f});
    AddImage(fill, kAdAccent, false);

    SceneObject& close = Child(view, "AdClose");
    // Hangs from the top right corner: with a centred pivot, the 240 by 120 box ends 150 - 120 =
    // 30 units from the right edge and 100 - 60 = 40 from the top.
    Place(close, {1.0f, 1.0f}, {1.0f, 1.0f}, {240.0f, 120.0f}, {-150.0f, -100.0f});
    AddButton(close, AddImage(close, kAdControl, true), std::move(onClose));
    AddLabel(close, "AdCloseLabel", 48.0f, kAdText, {0.5f, 0.5f}, {240.0f, 120.0f})
        .SetText("Close");

    // The bar reference is the fill, not the track, because Show resizes it.
    return AdView{Ref<SceneObject>(&view), Ref<Text>(&countdown), Ref<RectTransform>(&fillRect)};
}

SceneObject& BuildBannerView(Transform* parent, std::function<void()> onClick) {
    SceneObject& banner = World::Current().CreateObject("AdBanner", parent);
    // The root covers its parent but carries no graphic; only the strip below takes presses, so
    // the game above it stays reachable.
    Place(banner, {0.0f, 0.0f}, {1.0f, 1.0f}, {0.0f, 0.0f});
    banner.AddComponent<Canvas>().SetSortOrder(kBannerSortOrder);
    SceneObject& strip = Child(banner, "AdBannerStrip");
    RectTransform& rect = Place(strip, {0.0f, 0.0f}, {1.0f, 0.0f}, {0.0f, kBannerHeight});
    // With the pivot on its lower edge the strip stands on the bottom of the screen instead of
    // hanging half below it.
    rect.SetPivot({0.5f, 0.0f});
    rect.SetAnchoredPosition({0.0f, 0.0f});
    AddButton(strip, AddImage(strip, kBannerBackground, true), std::move(onClick));
    AddLabel(strip, "AdBannerText", 44.0f, kAdText, {0.5f, 0.5f}, {1000.0f, kBannerHeight})
        .SetText("Banner ad - simulated ad network");
    return banner;
}

}  // namespace engine::sdk::detail
