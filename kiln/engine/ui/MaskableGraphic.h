#pragma once
// MaskableGraphic: a graphic that masks can clip (RectMask2D) and stencil
// (Mask). While maskable:
// - the nearest enabled RectMask2D above it (not one on its own object, and
//   none beyond a canvas that sorts on its own) clips it: its renderer
//   gets the mask's clip rect, and it is culled when it lies wholly outside;
// - under enabled Masks it draws with a stencil test of its depth (the
//   number of masks above it up to the root or the next sorting canvas).
// Cull and SetClipRect are virtual: a graphic that relays clipping to
// others (a clip proxy) overrides them. onCullStateChanged reports every
// change of the cull state.

#include "kiln/engine/events/KilnEvent.h"
#include "kiln/engine/ui/Graphic.h"
#include "kiln/engine/ui/IClippable.h"
#include "kiln/engine/ui/IMaterialModifier.h"

namespace KilnEngine::UI {

class RectMask2D;

class MaskableGraphic : public Graphic, public IClippable, public IMaskable, public IMaterialModifier {
public:
    static constexpr const char* TypeName = "KilnEngine.UI.MaskableGraphic";

    class CullStateChangedEvent : public Events::KilnEvent<bool> {};

    ~MaskableGraphic() override;

    bool maskable() const noexcept { return m_Maskable; }
    void set_maskable(bool value);
    // Set by a Mask on the same object: this graphic draws the mask itself.
    bool isMaskingGraphic() const noexcept { return m_IsMaskingGraphic; }
    void set_isMaskingGraphic(bool value);
    CullStateChangedEvent& onCullStateChanged() noexcept { return m_OnCullStateChanged; }
    void set_onCullStateChanged(CullStateChangedEvent value) { m_OnCullStateChanged = std::move(value); }
    // The rect mask clipping it now, or null.
    Ref<RectMask2D> parentMask() const { return m_ParentMask; }
    int stencilValue() const noexcept { return m_StencilValue; }

    Ref<Material> GetModifiedMaterial(const Ref<Material>& baseMaterial) override;
    void Cull(const Rect& clipRect, bool validRect) override;
    void SetClipRect(const Rect& clipRect, bool validRect) override;
    void SetClipSoftness(const Vector2& softness) override;
    void RecalculateClipping() override;
    void RecalculateMasking() override;
    Ref<RectTransform> rectTransform() const override { return Graphic::rectTransform(); }

    void OnEnable() override;
    void OnDisable() override;
    void OnTransformParentChanged() override;
    void OnCanvasHierarchyChanged() override;

protected:
    MaskableGraphic() = default;
    MaskableGraphic(const MaskableGraphic& other);

    // The rect of the graphic in the space of its root canvas.
    Rect rootCanvasRect() const;
    void UpdateCull(bool cull);

private:
    void UpdateClipParent();

    bool m_Maskable = true;
    bool m_IsMaskingGraphic = false;
    bool m_ShouldRecalculateStencil = true;
    int m_StencilValue = 0;
    Ref<Material> m_MaskMaterial;
    Ref<RectMask2D> m_ParentMask;
    CullStateChangedEvent m_OnCullStateChanged;
};

} // namespace KilnEngine::UI
