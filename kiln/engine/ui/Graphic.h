#pragma once
// Graphic: a UI component that draws something in its RectTransform (text,
// images). It builds a mesh and hands it, with its material and texture, to
// the CanvasRenderer on its object, which the canvas draws.
//
// Rebuilds are lazy: the setters mark what changed (SetVerticesDirty,
// SetMaterialDirty, SetLayoutDirty) and the canvas update step rebuilds each
// dirty graphic once (CanvasUpdateRegistry), after layout:
// - vertices: OnPopulateMesh fills a VertexHelper with the graphic's mesh in
//   local space, then every IMeshModifier on the object rewrites it in
//   component order, and the result goes to the canvas renderer;
// - material: materialForRendering (the material passed through every
//   IMaterialModifier on the object) and mainTexture.
// A clean graphic costs nothing per frame. The Register*Callback actions run
// whenever the matching dirty mark is made.
//
// Only graphics that are active are marked; enabling one marks everything.
// A graphic needs a RectTransform and a CanvasRenderer: both are added when
// it wakes if missing.

#include "kiln/base/Delegate.h"
#include "kiln/engine/Routine.h"
#include "kiln/engine/assets/Material.h"
#include "kiln/engine/assets/Texture2D.h"
#include "kiln/engine/math/Color.h"
#include "kiln/engine/math/Rect.h"
#include "kiln/engine/math/Vector2.h"
#include "kiln/engine/math/Vector4.h"
#include "kiln/engine/ui/ICanvasElement.h"
#include "kiln/engine/ui/UIBehaviour.h"

#include <vector>

namespace KilnEngine {
class Camera;
class Canvas;
class CanvasRenderer;
class RectTransform;
} // namespace KilnEngine

namespace KilnEngine::UI {

class VertexHelper;

class Graphic : public EventSystems::UIBehaviour, public ICanvasElement {
public:
    static constexpr const char* TypeName = "KilnEngine.UI.Graphic";

    ~Graphic() override;

    Color color() const noexcept { return m_Color; }
    void set_color(const Color& value);
    bool raycastTarget() const noexcept { return m_RaycastTarget; }
    void set_raycastTarget(bool value) { m_RaycastTarget = value; }
    // Grows (negative) or shrinks the raycast area: left, bottom, right, top.
    Vector4 raycastPadding() const noexcept { return m_RaycastPadding; }
    void set_raycastPadding(const Vector4& value) noexcept;
    // The material set, or defaultMaterial when none is.
    Ref<Material> material() const;
    void set_material(const Ref<Material>& value);
    // The material set, null when none is (what a prefab stores).
    Ref<Material> assignedMaterial() const { return m_Material; }
    virtual Ref<Material> defaultMaterial() const;
    // material passed through every IMaterialModifier on the object.
    virtual Ref<Material> materialForRendering() const;
    // The texture drawn (white for a plain graphic).
    virtual Ref<Texture2D> mainTexture() const;

    Ref<RectTransform> rectTransform() const;
    // The nearest enabled canvas at or above this object, or null.
    Ref<Canvas> canvas() const;
    Ref<CanvasRenderer> canvasRenderer() const;
    // Place in the canvas's draw order; -1 while not drawn.
    int depth() const;

    // Resizes the RectTransform to the content's own size; subclasses that
    // have one (images) override it.
    virtual void SetNativeSize() {}

    virtual void SetAllDirty();
    virtual void SetLayoutDirty();
    virtual void SetVerticesDirty();
    virtual void SetMaterialDirty();
    void RegisterDirtyLayoutCallback(const System::Action<>& action) { m_OnDirtyLayout += action; }
    void UnregisterDirtyLayoutCallback(const System::Action<>& action) { m_OnDirtyLayout -= action; }
    void RegisterDirtyVerticesCallback(const System::Action<>& action) { m_OnDirtyVertices += action; }
    void UnregisterDirtyVerticesCallback(const System::Action<>& action) { m_OnDirtyVertices -= action; }
    void RegisterDirtyMaterialCallback(const System::Action<>& action) { m_OnDirtyMaterial += action; }
    void UnregisterDirtyMaterialCallback(const System::Action<>& action) { m_OnDirtyMaterial -= action; }
    bool verticesDirty() const noexcept { return m_VertsDirty; }
    bool materialDirty() const noexcept { return m_MaterialDirty; }

    // Whether the screen point hits this graphic: every ICanvasRaycastFilter
    // on the object and above it (up to a canvas that sorts on its own)
    // must agree; canvas groups that ignore their parents end the walk for
    // groups above them.
    virtual bool Raycast(const Vector2& screenPoint, const Ref<Camera>& eventCamera);
    // Local point or rect snapped to screen pixels on a pixel-perfect canvas.
    Vector2 PixelAdjustPoint(const Vector2& point) const;
    Rect GetPixelAdjustedRect() const;
    // Fades the canvas renderer's colour (not `color`) over `duration`
    // seconds; 0 or an inactive object sets it at once.
    void CrossFadeColor(const Color& target, float duration, bool ignoreTimeScale, bool useAlpha, bool useRGB = true);
    void CrossFadeAlpha(float alpha, float duration, bool ignoreTimeScale);

    // ICanvasElement. A graphic works at PreRender only (the registry skips
    // it otherwise); subclasses change what it does through UpdateGeometry
    // and UpdateMaterial.
    void Rebuild(CanvasUpdate update) final;
    void LayoutComplete() final {}
    void GraphicUpdateComplete() final {}
    bool IsDestroyed() const override { return UIBehaviour::IsDestroyed(); }
    Ref<Transform> transform() const override { return UIBehaviour::transform(); }

    // Runs when a rect mask culls or uncull it.
    virtual void OnCullingChanged();

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    void OnRectTransformDimensionsChange() override;
    void OnBeforeTransformParentChanged() override;
    void OnTransformParentChanged() override;
    void OnCanvasHierarchyChanged() override;
    void OnDidApplyAnimationProperties() override;

protected:
    friend class GraphicRaycaster;

    Graphic() : ICanvasElement(true) {}
    Graphic(const Graphic& other);

    // The mesh of this graphic, in local space: a quad over the rect in
    // `color` with uv 0..1.
    virtual void OnPopulateMesh(VertexHelper& vertices);
    virtual void UpdateGeometry();
    virtual void UpdateMaterial();

    // Engine internals, without handles: the canvas renderer, the
    // RectTransform and the nearest enabled canvas, all remembered (the
    // first two until the object's components change, the canvas until the
    // hierarchy above changes).
    CanvasRenderer* RawCanvasRenderer() const { return Memo().renderer; }
    RectTransform* RawRectTransform() const { return Memo().rect; }
    const Canvas* RawCanvas() const;

private:
    // What a rebuild reads of the object, kept in the graphic itself so a
    // rebuild touches few other objects; valid while the object's
    // components are as they were (SceneObject::componentsVersion).
    struct ObjectMemo {
        CanvasRenderer* renderer = nullptr;
        RectTransform* rect = nullptr;
        uint32_t version = 0;
        bool known = false;
        bool noMeshModifiers = false;
    };
    const ObjectMemo& Memo() const;

    void DoMeshGeneration();
    void ModifyMesh(VertexHelper& helper);
    void ForgetCanvas() noexcept { m_CanvasKnown = false; }
    Routine FadeRoutine(Color from, Color to, float duration, bool ignoreTimeScale, bool useAlpha, bool useRGB);

    Color m_Color = Color::white();
    bool m_RaycastTarget = true;
    Vector4 m_RaycastPadding;
    Ref<Material> m_Material;
    // What a rebuild reads of the graphic itself, together.
    bool m_VertsDirty = false;
    bool m_MaterialDirty = false;
    mutable bool m_CanvasKnown = false;
    mutable ObjectMemo m_Memo;
    mutable Ref<Canvas> m_Canvas;
    System::Action<> m_OnDirtyLayout;
    System::Action<> m_OnDirtyVertices;
    System::Action<> m_OnDirtyMaterial;
    Coroutine m_Fade;
};

} // namespace KilnEngine::UI
