#include "kiln/engine/ui/Graphic.h"

#include "kiln/engine/SceneObject.h"
#include "kiln/engine/ui/Canvas.h"
#include "kiln/engine/ui/RectTransform.h"

namespace KilnEngine::UI {

void Graphic::set_color(const Color& value) {
    if (m_Color.Equals(value)) return;
    m_Color = value;
    SetVerticesDirty();
}

void Graphic::set_material(const Ref<Material>& value) {
    if (m_Material.Handle() == value.Handle()) return;
    m_Material = value;
    SetMaterialDirty();
}

Ref<RectTransform> Graphic::rectTransform() const {
    const SceneObject* owner = Owner();
    return owner ? Ref<RectTransform>(dynamic_cast<RectTransform*>(owner->RawTransform())) : Ref<RectTransform>();
}

Ref<Canvas> Graphic::canvas() const {
    for (const SceneObject* node = Owner(); node; node = node->RawParent()) {
        for (size_t i = 0; i < node->GetComponentCount(); ++i) {
            auto* found = dynamic_cast<Canvas*>(node->RawComponent(i));
            if (found && found->enabled()) return Ref<Canvas>(found);
        }
    }
    return {};
}

void Graphic::Awake() { RectTransform::Ensure(Owner()); }

void MaskableGraphic::set_maskable(bool value) {
    if (m_Maskable == value) return;
    m_Maskable = value;
    SetMaterialDirty();
}

} // namespace KilnEngine::UI
