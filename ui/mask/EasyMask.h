#pragma once
// UC.EasyMask.EasyMask: a soft mask driven by a sprite. Every maskable
// graphic under an attached EasyMaskable gets one of this mask's materials
// (shader "UI/EasyMask", or "UI/EasyMaskForETC1" for images whose sprite
// has a separate alpha texture), which cuts it by the mask sprite's alpha
// over the mask's rectangle (its corners in root-canvas space). A graphic
// with a custom material of its own keeps it.
//
// The materials are made on first need and live as long as the mask.
// Unmasking reaches only the graphics inside a maskable's subtree at that
// moment.

#include "kiln/engine/Ref.h"
#include "kiln/engine/assets/Material.h"
#include "kiln/engine/assets/Sprite.h"
#include "kiln/engine/math/Vector3.h"
#include "kiln/engine/math/Vector4.h"
#include "kiln/engine/ui/Canvas.h"
#include "kiln/engine/ui/MaskableGraphic.h"
#include "kiln/engine/ui/RectTransform.h"
#include "kiln/engine/ui/UIBehaviour.h"

#include <array>
#include <vector>

namespace UC::EasyMask {

class EasyMaskable;

class EasyMask : public KilnEngine::EventSystems::UIBehaviour {
public:
    static constexpr const char* TypeName = "UC.EasyMask.EasyMask";
    static constexpr const char* DEFAULT_MASK_SHADER = "UI/EasyMask";
    static constexpr const char* MASK_SHADER_FOR_ETC1 = "UI/EasyMaskForETC1";

    EasyMask() = default;
    EasyMask(const EasyMask& other);
    ~EasyMask() override;

    KilnEngine::Ref<KilnEngine::Sprite> maskSprite() const { return m_maskSprite; }
    void set_maskSprite(const KilnEngine::Ref<KilnEngine::Sprite>& value);
    // The sprite's texture rectangle over the texture size; zero without one.
    KilnEngine::Vector4 uvRange() const;

    void Attach(const KilnEngine::Ref<EasyMaskable>& maskable);
    void Dettach(const KilnEngine::Ref<EasyMaskable>& maskable);
    void ForceMaskAll();
    void ForceUnMaskAll();

    KilnEngine::Ref<KilnEngine::RectTransform> rectTransform();
    // The outermost active canvas on its object and above, cached.
    KilnEngine::Ref<KilnEngine::Canvas> rootCanvas();
    // Made on first need.
    KilnEngine::Ref<KilnEngine::Material> maskMaterial();
    KilnEngine::Ref<KilnEngine::Material> maskMaterialETC1();

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    void OnTransformParentChanged() override;
    void OnRectTransformDimensionsChange() override;
    void OnCanvasHierarchyChanged() override;
    void Update() override;

    void RemapReferences(const KilnEngine::ObjectRemap& remap) override;
    static void RegisterSerialization();

private:
    KilnEngine::Ref<KilnEngine::Material> MakeMaterial(const char* shader);
    void ApplySprite(KilnEngine::Material& material) const;
    void UpdateTransform();
    void MaskOne(const EasyMaskable& maskable);
    void UnmaskOne(const EasyMaskable& maskable);
    void Refresh();

    KilnEngine::Ref<KilnEngine::Sprite> m_maskSprite;
    KilnEngine::Ref<KilnEngine::Material> m_maskMaterial;
    KilnEngine::Ref<KilnEngine::Material> m_maskMaterialETC1;
    KilnEngine::Ref<KilnEngine::RectTransform> m_rectTransform;
    KilnEngine::Ref<KilnEngine::Canvas> m_rootCanvas;
    // Each attached maskable once, in attach order.
    std::vector<KilnEngine::Ref<EasyMaskable>> _allMaskables;
    std::array<KilnEngine::Vector3, 4> m_worldCorner{};
    std::vector<KilnEngine::Ref<KilnEngine::UI::MaskableGraphic>> m_helpList;
};

} // namespace UC::EasyMask
