/*
 * Holds the state of the drawable widgets and reports changes to it to the widget tree's cache.
 * Each setter goes through Change, so only a new value causes a rebuild. The concrete constructors
 * file the component's kind and the shared base destructor removes it, which lets the tree cast to
 * the right class by kind alone.
 */
#include "platform/widgets/graphic.h"

#include "platform/core/reflection.h"
#include "platform/core/scene_object.h"
#include "platform/widgets/detail/parts.h"
#include "platform/widgets/rect_transform.h"

namespace engine {

using widgets::detail::Change;

// Covers both images and texts. Adding is left to their constructors because only they know the
// kind.
Graphic::~Graphic() {
    widgets::detail::RemovePart(*this);
}

void Graphic::SetColor(Color color) {
    Change(color_, color);
}

// Compares and writes the alpha channel alone, leaving red, green and blue as they are.
void Graphic::SetAlpha(float alpha) {
    Change(color_.a, alpha);
}

void Graphic::SetRaycastTarget(bool value) {
    Change(raycastTarget_, value);
}

// Kept apart from the colour and multiplied with it when draw items are built, so a temporary look
// never overwrites the colour set in data.
void Graphic::SetTint(Color tint) {
    Change(tint_, tint);
}

// Graphics keep no list of their own: the rebuild finds them by walking the trees and skips the
// inactive ones.
void Graphic::OnEnable() {
    widgets::detail::MarkTreeChanged();
}

void Graphic::OnDisable() {
    widgets::detail::MarkTreeChanged();
}

UiImage::UiImage() {
    widgets::detail::AddPart(*this, widgets::detail::PartKind::Image);
}

void UiImage::SetSprite(std::string sprite) {
    // The string is moved only when it differs; an equal one is dropped and the stored one stays.
    Change(sprite_, std::move(sprite));
}

void UiImage::SetPreserveAspect(bool value) {
    Change(preserveAspect_, value);
}

Text::Text() {
    // Replaces the base's colour with a dark grey, before any setter or data can choose another.
    color_ = {0.196f, 0.196f, 0.196f, 1.0f};
    widgets::detail::AddPart(*this, widgets::detail::PartKind::Text);
}

void Text::SetText(std::string text) {
    Change(text_, std::move(text));
}

void Text::SetFontSize(float size) {
    Change(fontSize_, size);
}

void Text::SetAlignment(TextAnchor alignment) {
    Change(alignment_, alignment);
}

void Text::SetFont(std::string font) {
    Change(font_, std::move(font));
}

void Text::SetBold(bool bold) {
    Change(bold_, bold);
}

void Text::SetWrap(bool wrap) {
    Change(wrap_, wrap);
}

// Looked up on the same object at each call and null when it has none.
RectTransform* Graphic::rectTransform() const {
    return GetComponent<RectTransform>();
}

void Graphic::RegisterType() {
    TypeRegistry::Register<Graphic>("Graphic")
        .Field("color", &Graphic::color_)
        .Field("raycastTarget", &Graphic::raycastTarget_);
}

void UiImage::RegisterType() {
    // The name used in data is Image, not the class's own name.
    TypeRegistry::Register<UiImage>("Image")
        .Base<Graphic>()
        .Field("sprite", &UiImage::sprite_)
        .Field("preserveAspect", &UiImage::preserveAspect_);
}

void Text::RegisterType() {
    // Names map to constants, so the order of this table is free. The numeric order of the enum
    // itself is not, because the widget tree divides it into rows and columns.
    TypeRegistry::RegisterEnum<TextAnchor>("TextAnchor",
                                           {{"UpperLeft", TextAnchor::UpperLeft},
                                            {"UpperCenter", TextAnchor::UpperCenter},
                                            {"UpperRight", TextAnchor::UpperRight},
                                            {"MiddleLeft", TextAnchor::MiddleLeft},
                                            {"MiddleCenter", TextAnchor::MiddleCenter},
                                            {"MiddleRight", TextAnchor::MiddleRight},
                                            {"LowerLeft", TextAnchor::LowerLeft},
                                            {"LowerCenter", TextAnchor::LowerCenter},
                                            {"LowerRight", TextAnchor::LowerRight}});
    TypeRegistry::Register<Text>("Text")
        .Base<Graphic>()
        .Field("text", &Text::text_)
        .Field("fontSize", &Text::fontSize_)
        .Field("alignment", &Text::alignment_)
        .Field("font", &Text::font_)
        .Field("bold", &Text::bold_)
        .Field("wrap", &Text::wrap_);
}

}  // namespace engine
