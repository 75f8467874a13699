// Widgets that draw: images (a colour and an optional sprite) and text labels.
#pragma once

#include <string>

#include "platform/core/component.h"
#include "platform/core/math.h"

namespace engine {

class RectTransform;

// Where a label's text sits in its rectangle.
enum class TextAnchor {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight
};

// Anything drawn on a canvas; it also takes the pointer when raycastTarget is set, whatever its
// alpha, so an invisible image can still catch presses. Its setters, and those of the kinds
// below, tell the widget tree that its drawing changed.
class Graphic : public Behaviour {
public:
    ~Graphic() override;

    Color color() const { return color_; }
    void SetColor(Color color);
    float alpha() const { return color_.a; }
    void SetAlpha(float alpha);
    bool raycastTarget() const { return raycastTarget_; }
    void SetRaycastTarget(bool value);

    // The colour that a button's state multiplies in (pressed, disabled); white by default.
    Color tint() const { return tint_; }
    void SetTint(Color tint);

    RectTransform* rectTransform() const;

    void OnEnable() override;
    void OnDisable() override;

    static void RegisterType();

protected:
    // Only images and labels exist; a bare graphic would draw nothing in particular.
    Graphic() = default;

    Color color_{1.0f, 1.0f, 1.0f, 1.0f};
    bool raycastTarget_ = true;
    Color tint_{1.0f, 1.0f, 1.0f, 1.0f};
};

// An image widget ("Image" in scene files): a coloured rectangle, with a sprite if it names one.
class UiImage final : public Graphic {
public:
    UiImage();

    // The sprite's resource name; empty draws a plain rectangle of the colour.
    const std::string& sprite() const { return sprite_; }
    void SetSprite(std::string sprite);
    bool preserveAspect() const { return preserveAspect_; }
    void SetPreserveAspect(bool value);

    static void RegisterType();

private:
    std::string sprite_;
    bool preserveAspect_ = false;
};

class Text final : public Graphic {
public:
    Text();

    const std::string& text() const { return text_; }
    void SetText(std::string text);
    // In canvas units.
    float fontSize() const { return fontSize_; }
    void SetFontSize(float size);
    TextAnchor alignment() const { return alignment_; }
    void SetAlignment(TextAnchor alignment);
    // A face the scene names; the renderer draws every label in its own regular or bold face.
    const std::string& font() const { return font_; }
    void SetFont(std::string font);
    bool bold() const { return bold_; }
    void SetBold(bool bold);
    // Lines break at spaces to fit the width; otherwise they run on.
    bool wrap() const { return wrap_; }
    void SetWrap(bool wrap);

    static void RegisterType();

private:
    std::string text_;
    float fontSize_ = 36.0f;
    TextAnchor alignment_ = TextAnchor::UpperLeft;
    std::string font_;
    bool bold_ = false;
    bool wrap_ = true;
};

}  // namespace engine
