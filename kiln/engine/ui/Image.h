#pragma once
// Image: a UI graphic showing a sprite (or a plain colour without one).
// overrideSprite, when set, is shown instead of sprite without replacing it.
// The type says how the sprite fills the rect; Filled images show only the
// fillAmount part of it (progress bars), along fillMethod from fillOrigin.

#include "kiln/engine/assets/Sprite.h"
#include "kiln/engine/ui/Graphic.h"

namespace KilnEngine::UI {

class Image : public MaskableGraphic {
public:
    static constexpr const char* TypeName = "KilnEngine.UI.Image";

    enum class Type { Simple = 0, Sliced = 1, Tiled = 2, Filled = 3 };
    enum class FillMethod { Horizontal = 0, Vertical = 1, Radial90 = 2, Radial180 = 3, Radial360 = 4 };

    Image() = default;
    Image(const Image& other) = default;

    Ref<Sprite> sprite() const { return m_Sprite; }
    void set_sprite(const Ref<Sprite>& value);
    Ref<Sprite> overrideSprite() const { return m_OverrideSprite ? m_OverrideSprite : m_Sprite; }
    void set_overrideSprite(const Ref<Sprite>& value);
    // What is shown: overrideSprite when set, else sprite.
    Ref<Sprite> activeSprite() const { return overrideSprite(); }

    Type type() const noexcept { return m_Type; }
    void set_type(Type value);
    FillMethod fillMethod() const noexcept { return m_FillMethod; }
    void set_fillMethod(FillMethod value);
    // Clamped to 0..1; NaN is ignored.
    float fillAmount() const noexcept { return m_FillAmount; }
    void set_fillAmount(float value);
    int fillOrigin() const noexcept { return m_FillOrigin; }
    void set_fillOrigin(int value);
    bool fillClockwise() const noexcept { return m_FillClockwise; }
    void set_fillClockwise(bool value);
    bool fillCenter() const noexcept { return m_FillCenter; }
    void set_fillCenter(bool value);
    bool preserveAspect() const noexcept { return m_PreserveAspect; }
    void set_preserveAspect(bool value);

    // Sprite pixels per UI unit: the sprite's over the canvas's reference.
    float pixelsPerUnit() const;
    // Collapses the anchors to anchorMin and sizes the rect to the active
    // sprite at pixelsPerUnit; nothing without a sprite.
    void SetNativeSize() override;

private:
    Ref<Sprite> m_Sprite;
    Ref<Sprite> m_OverrideSprite;
    Type m_Type = Type::Simple;
    FillMethod m_FillMethod = FillMethod::Radial360;
    float m_FillAmount = 1.0f;
    int m_FillOrigin = 0;
    bool m_FillClockwise = true;
    bool m_FillCenter = true;
    bool m_PreserveAspect = false;
};

} // namespace KilnEngine::UI
