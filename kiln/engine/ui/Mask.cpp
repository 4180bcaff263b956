/*
 * Turns the graphic on the mask's object into a stencil writer. GetModifiedMaterial counts the
 * masks above, builds one material that sets this level's stencil bit and a second that takes it
 * back, and gives the second to the CanvasRenderer as its pop material. Enabling and disabling
 * dirty the graphic's material and make the maskables below recount their depth. Both materials
 * come from StencilMaterial and go back through ReleaseMaterials.
 */
#include "kiln/engine/ui/Mask.h"

#include "kiln/engine/Debug.h"
#include "kiln/engine/SceneObject.h"
#include "kiln/engine/assets/Material.h"
#include "kiln/engine/ui/CanvasRenderer.h"
#include "kiln/engine/ui/Graphic.h"
#include "kiln/engine/ui/MaskUtilities.h"
#include "kiln/engine/ui/MaskableGraphic.h"
#include "kiln/engine/ui/RectTransform.h"
#include "kiln/engine/ui/RectTransformUtility.h"
#include "kiln/engine/ui/StencilMaterial.h"

namespace KilnEngine::UI {

namespace {
using Rendering::ColorWriteMask;
using Rendering::CompareFunction;
using Rendering::StencilOp;
} // namespace

Mask::~Mask() { ReleaseMaterials(); }

// Nulling the fields keeps the destructor from handing back a pair that OnDisable already
// returned.
void Mask::ReleaseMaterials() {
    StencilMaterial::Remove(m_MaskMaterial);
    StencilMaterial::Remove(m_UnmaskMaterial);
    m_MaskMaterial = nullptr;
    m_UnmaskMaterial = nullptr;
}

void Mask::set_showMaskGraphic(bool value) {
    if (m_ShowMaskGraphic == value) return;
    m_ShowMaskGraphic = value;
    if (const Ref<Graphic> g = graphic()) g->SetMaterialDirty();
}

Ref<Graphic> Mask::graphic() const { return Owner() ? Owner()->GetComponent<Graphic>() : Ref<Graphic>(); }

Ref<RectTransform> Mask::rectTransform() const {
    return RectTransform::Of(Owner());
}

bool Mask::MaskEnabled() const { return IsActive() && graphic(); }

bool Mask::IsRaycastLocationValid(const Vector2& screenPoint, const Ref<Camera>& eventCamera) {
    // A disabled mask must not block rays, so it accepts every point.
    if (!isActiveAndEnabled()) return true;
    return RectTransformUtility::RectangleContainsScreenPoint(rectTransform(), screenPoint, eventCamera);
}

Ref<Material> Mask::GetModifiedMaterial(const Ref<Material>& baseMaterial) {
    if (!MaskEnabled()) return baseMaterial;
    const Transform* self = Owner()->RawTransform();
    const int depth = MaskUtilities::GetStencilDepth(self, MaskUtilities::FindRootSortOverrideCanvas(self));
    // Depth counts only the masks above this one, so 0 to 7 are usable: the deepest bit is 1 << 7
    // = 128, and all bits together make 255.
    if (depth >= MaxDepth) {
        Debug::LogWarning("Mask> '" + name() + "' would be stencil mask " + std::to_string(depth + 1) + "; at most " +
                          std::to_string(MaxDepth) + " nest, so it does not mask");
        return baseMaterial;
    }
    const Ref<Graphic> shape = graphic();
    const Ref<CanvasRenderer> renderer = shape->canvasRenderer();
    const ColorWriteMask shown = m_ShowMaskGraphic ? ColorWriteMask::All : ColorWriteMask::None;
    const int bit = 1 << depth;
    Ref<Material> mask, unmask;
    if (bit == 1) {
        // The outermost mask owns the buffer: write 1, clear to 0 after.
        mask = StencilMaterial::Add(baseMaterial, 1, StencilOp::Replace, CompareFunction::Always, shown);
        unmask = StencilMaterial::Add(baseMaterial, 1, StencilOp::Zero, CompareFunction::Always, ColorWriteMask::None);
    } else {
        // Inside other masks: add this bit where all outer bits are set, take it back after.
        mask = StencilMaterial::Add(baseMaterial, bit | (bit - 1), StencilOp::Replace, CompareFunction::Equal, shown,
                                    bit - 1, bit | (bit - 1));
        // At depth 2, bit is 4: the mask passes where the low bits equal 3 and writes 7; this one
        // passes at the same places and writes 3, leaving the outer masks' bits as they were.
        unmask = StencilMaterial::Add(baseMaterial, bit - 1, StencilOp::Replace, CompareFunction::Equal,
                                      ColorWriteMask::None, bit - 1, bit | (bit - 1));
    }
    ReleaseMaterials();
    m_MaskMaterial = mask;
    m_UnmaskMaterial = unmask;
    if (renderer) {
        renderer->set_popMaterialCount(1);
        renderer->SetPopMaterial(m_UnmaskMaterial, 0);
    }
    return m_MaskMaterial;
}

void Mask::OnEnable() {
    if (const Ref<Graphic> shape = graphic()) {
        // The notification below skips components on this object, so its own graphic is flagged
        // and dirtied directly.
        if (const Ref<MaskableGraphic> maskable = shape.Cast<MaskableGraphic>()) maskable->set_isMaskingGraphic(true);
        shape->SetMaterialDirty();
    }
    MaskUtilities::NotifyStencilStateChanged(Ref<Component>(this));
}

void Mask::OnDisable() {
    if (const Ref<Graphic> shape = graphic()) {
        shape->SetMaterialDirty();
        // The renderer gives up its pop pass before ReleaseMaterials returns the material used for
        // it.
        if (const Ref<CanvasRenderer> renderer = shape->canvasRenderer()) renderer->set_popMaterialCount(0);
        if (const Ref<MaskableGraphic> maskable = shape.Cast<MaskableGraphic>()) maskable->set_isMaskingGraphic(false);
    }
    ReleaseMaterials();
    MaskUtilities::NotifyStencilStateChanged(Ref<Component>(this));
}

} // namespace KilnEngine::UI
