#pragma once
// Image: a UI graphic showing a sprite (or a plain colour without one).
// overrideSprite, when set, is shown instead of sprite without replacing it.
// The type says how the sprite fills the rect:
// - Simple: stretched over the rect (preserveAspect: fitted inside it,
//   placed by the pivot); useSpriteMesh draws the sprite's own triangles.
// - Sliced: the sprite's borders keep their size (at pixelsPerUnit), the
//   middle stretches; borders that don't fit are scaled down together.
//   Without borders it draws as Simple.
// - Tiled: the middle repeats at its own size (a texture that wraps with
//   Repeat and has no border is one quad with repeated uvs); at most 65 000
//   vertices, the tiles grow beyond that.
// - Filled: only the fillAmount part is drawn, along fillMethod from
//   fillOrigin (radial ones sweep around the centre or a corner).
//
// As a layout element it wants the sprite's size (Simple, Filled) or its
// borders (Sliced, Tiled) at pixelsPerUnit. IsRaycastLocationValid hits only
// where the sprite's alpha reaches alphaHitTestMinimumThreshold (0: the
// whole rect); subclasses replace the test.

#include "kiln/engine/assets/Sprite.h"
#include "kiln/engine/math/Vector4.h"
#include "kiln/engine/ui/ICanvasRaycastFilter.h"
#include "kiln/engine/ui/MaskableGraphic.h"
#include "kiln/engine/ui/layout/ILayoutElement.h"

namespace KilnEngine::UI {

class Image : public MaskableGraphic, public GraphicLayoutElement, public ICanvasRaycastFilter {
public:
    static constexpr const char* TypeName = "KilnEngine.UI.Image";
    // Tiled images stop growing their vertex count here.
    static constexpr double MaxTiledVertices = 65000.0;

    enum class Type { Simple = 0, Sliced = 1, Tiled = 2, Filled = 3 };
    enum class FillMethod { Horizontal = 0, Vertical = 1, Radial90 = 2, Radial180 = 3, Radial360 = 4 };
    enum class OriginHorizontal { Left = 0, Right = 1 };
    enum class OriginVertical { Bottom = 0, Top = 1 };
    enum class Origin90 { BottomLeft = 0, TopLeft = 1, TopRight = 2, BottomRight = 3 };
    enum class Origin180 { Bottom = 0, Left = 1, Top = 2, Right = 3 };
    enum class Origin360 { Bottom = 0, Right = 1, Top = 2, Left = 3 };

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
    bool useSpriteMesh() const noexcept { return m_UseSpriteMesh; }
    void set_useSpriteMesh(bool value);
    float pixelsPerUnitMultiplier() const noexcept { return m_PixelsPerUnitMultiplier; }
    // At least 0.01.
    void set_pixelsPerUnitMultiplier(float value);
    float alphaHitTestMinimumThreshold() const noexcept { return m_AlphaHitThreshold; }
    void set_alphaHitTestMinimumThreshold(float value) noexcept { m_AlphaHitThreshold = value; }
    bool hasBorder() const;

    // Sprite pixels per UI unit: the sprite's over the canvas's reference.
    float pixelsPerUnit() const;
    float multipliedPixelsPerUnit() const { return pixelsPerUnit() * m_PixelsPerUnitMultiplier; }
    // Collapses the anchors to anchorMin and sizes the rect to the active
    // sprite at pixelsPerUnit; nothing without a sprite.
    void SetNativeSize() override;

    Ref<Texture2D> mainTexture() const override;

    // ILayoutElement (the rest: GraphicLayoutElement)
    float preferredWidth() const override;
    float preferredHeight() const override;

    bool IsRaycastLocationValid(const Vector2& screenPoint, const Ref<Camera>& eventCamera) override;

protected:
    void OnPopulateMesh(VertexHelper& vertices) override;

    // (xMin, yMin, xMax, yMax) of what is drawn in local space.
    Vector4 GetDrawingDimensions(bool shouldPreserveAspect) const;
    void PreserveSpriteAspectRatio(Rect& rect, const Vector2& spriteSize) const;
    // Borders (in units) scaled as the rect needs them.
    Vector4 GetAdjustedBorders(Vector4 border, const Rect& adjustedRect) const;

private:
    void GenerateSimpleSprite(VertexHelper& vertices, bool preserveAspect);
    void GenerateSprite(VertexHelper& vertices, bool preserveAspect);
    void GenerateSlicedSprite(VertexHelper& vertices);
    void GenerateTiledSprite(VertexHelper& vertices);
    void GenerateFilledSprite(VertexHelper& vertices, bool preserveAspect);
    Vector2 MapCoordinate(Vector2 local, const Rect& rect) const;

    Ref<Sprite> m_Sprite;
    Ref<Sprite> m_OverrideSprite;
    Type m_Type = Type::Simple;
    FillMethod m_FillMethod = FillMethod::Radial360;
    float m_FillAmount = 1.0f;
    int m_FillOrigin = 0;
    bool m_FillClockwise = true;
    bool m_FillCenter = true;
    bool m_PreserveAspect = false;
    bool m_UseSpriteMesh = false;
    float m_PixelsPerUnitMultiplier = 1.0f;
    float m_AlphaHitThreshold = 0.0f;
};

} // namespace KilnEngine::UI
