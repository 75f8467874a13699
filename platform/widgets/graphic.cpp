#include "platform/widgets/graphic.h"

#include "platform/core/reflection.h"
#include "platform/core/scene_object.h"
#include "platform/widgets/rect_transform.h"

namespace engine {

RectTransform* Graphic::rectTransform() const {
    return GetComponent<RectTransform>();
}

void Graphic::RegisterType() {
    TypeRegistry::Register<Graphic>("Graphic")
        .Field("color", &Graphic::color_)
        .Field("raycastTarget", &Graphic::raycastTarget_);
}

void UiImage::RegisterType() {
    TypeRegistry::Register<UiImage>("Image")
        .Base<Graphic>()
        .Field("sprite", &UiImage::sprite_)
        .Field("preserveAspect", &UiImage::preserveAspect_);
}

void Text::RegisterType() {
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
