#pragma once
// Graphic: a UI component that draws something in its RectTransform (text,
// images). It holds what all of them share: colour, material and whether it
// catches pointer events (raycastTarget).
//
// Drawing comes with the rendering layer. Setters call the Set*Dirty hooks
// when they change something, so that layer (and subclasses) can rebuild
// only what changed; here the hooks do nothing.
//
// A graphic needs a RectTransform: one replaces the plain Transform when the
// graphic wakes.

#include "kiln/engine/assets/Material.h"
#include "kiln/engine/math/Color.h"
#include "kiln/engine/ui/UIBehaviour.h"

namespace KilnEngine {
class Canvas;
class RectTransform;
} // namespace KilnEngine

namespace KilnEngine::UI {

class Graphic : public UIBehaviour {
public:
    static constexpr const char* TypeName = "KilnEngine.UI.Graphic";

    Color color() const noexcept { return m_Color; }
    void set_color(const Color& value);
    bool raycastTarget() const noexcept { return m_RaycastTarget; }
    void set_raycastTarget(bool value) { m_RaycastTarget = value; }
    // Null means the default UI material.
    Ref<Material> material() const { return m_Material; }
    void set_material(const Ref<Material>& value);

    Ref<RectTransform> rectTransform() const;
    // The nearest enabled canvas at or above this object, or null.
    Ref<Canvas> canvas() const;

    // Resizes the RectTransform to the content's own size; subclasses that
    // have one (images) override it.
    virtual void SetNativeSize() {}

    virtual void SetAllDirty() {
        SetLayoutDirty();
        SetVerticesDirty();
        SetMaterialDirty();
    }
    virtual void SetLayoutDirty() {}
    virtual void SetVerticesDirty() {}
    virtual void SetMaterialDirty() {}

    void Awake() override;

protected:
    Graphic() = default;
    Graphic(const Graphic& other) = default;

private:
    Color m_Color = Color::white();
    bool m_RaycastTarget = true;
    Ref<Material> m_Material;
};

// A graphic that masks (Mask, RectMask2D) can clip.
class MaskableGraphic : public Graphic {
public:
    static constexpr const char* TypeName = "KilnEngine.UI.MaskableGraphic";

    bool maskable() const noexcept { return m_Maskable; }
    void set_maskable(bool value);

protected:
    MaskableGraphic() = default;
    MaskableGraphic(const MaskableGraphic& other) = default;

private:
    bool m_Maskable = true;
};

} // namespace KilnEngine::UI
