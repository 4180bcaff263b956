#pragma once
// Mask: a stencil mask shaped by the graphic on its object: graphics under
// it draw only where that graphic drew (its alpha does not matter, its
// triangles do). showMaskGraphic false keeps the graphic itself invisible.
// Masks nest up to 8 deep; a deeper one is ignored with a warning. As a
// raycast filter it lets rays hit only inside its rect.

#include "kiln/engine/ui/ICanvasRaycastFilter.h"
#include "kiln/engine/ui/IMaterialModifier.h"
#include "kiln/engine/ui/UIBehaviour.h"

namespace KilnEngine {
class Material;
class RectTransform;
} // namespace KilnEngine

namespace KilnEngine::UI {

class Graphic;

class Mask : public EventSystems::UIBehaviour, public ICanvasRaycastFilter, public IMaterialModifier {
public:
    static constexpr const char* TypeName = "KilnEngine.UI.Mask";
    static constexpr int MaxDepth = 8;

    Mask() = default;
    Mask(const Mask& other) : UIBehaviour(other), m_ShowMaskGraphic(other.m_ShowMaskGraphic) {}
    ~Mask() override;

    bool showMaskGraphic() const noexcept { return m_ShowMaskGraphic; }
    void set_showMaskGraphic(bool value);
    Ref<Graphic> graphic() const;
    Ref<RectTransform> rectTransform() const;
    // Enabled with a graphic to shape it.
    bool MaskEnabled() const;

    Ref<Material> GetModifiedMaterial(const Ref<Material>& baseMaterial) override;
    bool IsRaycastLocationValid(const Vector2& screenPoint, const Ref<Camera>& eventCamera) override;

    void OnEnable() override;
    void OnDisable() override;

private:
    void ReleaseMaterials();

    bool m_ShowMaskGraphic = true;
    Ref<Material> m_MaskMaterial;
    Ref<Material> m_UnmaskMaterial;
};

} // namespace KilnEngine::UI
