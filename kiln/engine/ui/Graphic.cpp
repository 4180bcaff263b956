/*
 * Turns changes to a UI element into at most one mesh and one material update per canvas step.
 * Setters and engine hooks raise dirty flags and queue the graphic; the update step later calls
 * Rebuild, which refills the renderer's mesh, runs the mesh modifiers and sets material and
 * texture. The flags outlive a rebuild skipped by culling, so the work is caught up when the
 * graphic shows again. The canvas and some component lookups are remembered between calls and must
 * be dropped when the hierarchy changes. Colour fades go to the renderer directly and need no
 * rebuild.
 */
#include "kiln/engine/ui/Graphic.h"
#include "kiln/engine/ui/GraphicRegistry.h"

#include "kiln/engine/SceneObject.h"
#include "kiln/engine/Time.h"
#include "kiln/engine/YieldInstructions.h"
#include "kiln/engine/math/Mathf.h"
#include "kiln/engine/render/Camera.h"
#include "kiln/engine/ui/Canvas.h"
#include "kiln/engine/ui/CanvasGroup.h"
#include "kiln/engine/ui/CanvasRenderer.h"
#include "kiln/engine/ui/CanvasUpdateRegistry.h"
#include "kiln/engine/ui/ICanvasRaycastFilter.h"
#include "kiln/engine/ui/IMaterialModifier.h"
#include "kiln/engine/ui/IMeshModifier.h"
#include "kiln/engine/ui/RectTransform.h"
#include "kiln/engine/ui/RectTransformUtility.h"
#include "kiln/engine/ui/VertexHelper.h"
#include "kiln/engine/ui/layout/LayoutRebuilder.h"

#include <optional>

namespace KilnEngine::UI {

namespace {

// Scratch lists of the rebuild; a modifier that rebuilds another graphic
// from inside would reuse them, so each walk copies what it needs first.
std::vector<Ref<IMeshModifier>>& MeshModifiers() {
    static auto* s_List = new std::vector<Ref<IMeshModifier>>();
    return *s_List;
}

// The render mode and scale come from the nearest canvas, while pixelPerfect is read from its
// root. World-space canvases and a zero scale factor leave points unadjusted.
bool SnapsToPixels(const Canvas* canvas) {
    return canvas && canvas->renderMode() != RenderMode::WorldSpace && canvas->scaleFactor() != 0.0f &&
           canvas->RawRoot()->pixelPerfect();
}

} // namespace

// Only the settings are copied. The dirty callbacks, the running fade and the remembered canvas
// and components belong to one instance, so a copy starts without them.
Graphic::Graphic(const Graphic& other)
    : UIBehaviour(other),
      ICanvasElement(other),
      m_Color(other.m_Color),
      m_RaycastTarget(other.m_RaycastTarget),
      m_RaycastPadding(other.m_RaycastPadding),
      m_Material(other.m_Material) {}

Graphic::~Graphic() {
    // Both registries are given this plain pointer, so it must be out of them before the memory
    // goes.
    CanvasUpdateRegistry::UnRegisterCanvasElementForRebuild(this);
    GraphicRegistry::Unregister(this);
}

void Graphic::set_color(const Color& value) {
    // An equal colour returns early and costs no mesh rebuild.
    if (m_Color.Equals(value)) return;
    m_Color = value;
    SetVerticesDirty();
}

void Graphic::set_raycastPadding(const Vector4& value) noexcept {
    m_RaycastPadding = value;
    GraphicRegistry::Touch();
}

Ref<Material> Graphic::material() const { return m_Material ? m_Material : defaultMaterial(); }

void Graphic::set_material(const Ref<Material>& value) {
    // Compared by handle: the same material object with changed contents does not mark the graphic
    // dirty.
    if (m_Material.Handle() == value.Handle()) return;
    m_Material = value;
    SetMaterialDirty();
}

Ref<Material> Graphic::defaultMaterial() const { return Canvas::GetDefaultCanvasMaterial(); }

// Passes the material through the object's modifiers in component order, each receiving the
// previous one's result. The list is local, so a modifier may ask another graphic for its material
// during the walk.
Ref<Material> Graphic::materialForRendering() const {
    Ref<Material> current = material();
    const SceneObject* owner = Owner();
    if (!owner) return current;
    std::vector<Ref<IMaterialModifier>> modifiers;
    owner->GetComponents<IMaterialModifier>(modifiers);
    for (const Ref<IMaterialModifier>& modifier : modifiers)
        if (IMaterialModifier* live = modifier.TryGet()) current = live->GetModifiedMaterial(current);
    return current;
}

Ref<Texture2D> Graphic::mainTexture() const { return Texture2D::whiteTexture(); }

Ref<RectTransform> Graphic::rectTransform() const {
    const SceneObject* owner = Owner();
    return RectTransform::Of(owner);
}

Ref<Canvas> Graphic::canvas() const {
    RawCanvas();
    return m_Canvas;
}

// The absence of a canvas is remembered too: m_CanvasKnown with a null handle is an answer, so a
// graphic outside any canvas does not search its parents on each call.
const Canvas* Graphic::RawCanvas() const {
    // A remembered canvas that died since reads as null: look again.
    if (m_CanvasKnown && (m_Canvas || !m_Canvas.Handle())) return m_Canvas.TryGet();
    m_Canvas = Ref<Canvas>(const_cast<Canvas*>(Canvas::RawNearest(Owner())));
    m_CanvasKnown = true;
    return m_Canvas.TryGet();
}

Ref<CanvasRenderer> Graphic::canvasRenderer() const { return Ref<CanvasRenderer>(RawCanvasRenderer()); }

// Component lookups kept until the owner's componentsVersion changes. The renderer and rect are
// plain pointers, so callers should use them at once and not store them. Without an owner the memo
// is emptied, so no pointer from an earlier owner survives.
const Graphic::ObjectMemo& Graphic::Memo() const {
    const SceneObject* owner = Owner();
    if (!owner) {
        m_Memo = ObjectMemo();
        return m_Memo;
    }
    if (m_Memo.known && m_Memo.version == owner->componentsVersion()) return m_Memo;
    ObjectMemo memo;
    memo.rect = RectTransform::RawOf(owner);
    memo.noMeshModifiers = true;
    for (size_t i = 0; i < owner->GetComponentCount(); ++i) {
        Component* component = owner->RawComponent(i);
        // The first renderer found wins, while the loop still runs to the end because one modifier
        // anywhere turns the shortcut off.
        if (!memo.renderer) memo.renderer = ComponentCast<CanvasRenderer>(component);
        if (ComponentCast<IMeshModifier>(component)) memo.noMeshModifiers = false;
    }
    memo.version = owner->componentsVersion();
    memo.known = true;
    m_Memo = memo;
    return m_Memo;
}

int Graphic::depth() const {
    const CanvasRenderer* renderer = RawCanvasRenderer();
    // -1 means that there is no renderer to ask.
    return renderer ? renderer->absoluteDepth() : -1;
}

void Graphic::SetAllDirty() {
    SetLayoutDirty();
    SetVerticesDirty();
    SetMaterialDirty();
}

void Graphic::SetLayoutDirty() {
    // An inactive graphic drops the request; OnEnable marks everything dirty again, so nothing is
    // lost.
    if (!IsActive()) return;
    LayoutRebuilder::MarkLayoutForRebuild(RawRectTransform());
    if (m_OnDirtyLayout) m_OnDirtyLayout.Invoke();
}

void Graphic::SetVerticesDirty() {
    if (!IsActive()) return;
    // The flag tells Rebuild which half to redo. Marking vertices and material in the same frame
    // queues the graphic once and does both in one pass.
    m_VertsDirty = true;
    CanvasUpdateRegistry::RegisterCanvasElementForGraphicRebuild(this);
    if (m_OnDirtyVertices) m_OnDirtyVertices.Invoke();
}

void Graphic::SetMaterialDirty() {
    if (!IsActive()) return;
    m_MaterialDirty = true;
    CanvasUpdateRegistry::RegisterCanvasElementForGraphicRebuild(this);
    if (m_OnDirtyMaterial) m_OnDirtyMaterial.Invoke();
}

void Graphic::Rebuild(CanvasUpdate update) {
    if (update != CanvasUpdate::PreRender) return;
    const CanvasRenderer* renderer = RawCanvasRenderer();
    // Returns with the flags still set, so OnCullingChanged can tell that work was skipped.
    if (!renderer || renderer->cull()) return;
    if (m_VertsDirty) {
        UpdateGeometry();
        // Cleared only after the update succeeds: if it throws, the geometry still counts as
        // dirty.
        m_VertsDirty = false;
    }
    if (m_MaterialDirty) {
        UpdateMaterial();
        m_MaterialDirty = false;
    }
}

void Graphic::UpdateGeometry() { DoMeshGeneration(); }

void Graphic::DoMeshGeneration() {
    // The mesh is built in the renderer's own streams (nothing to copy).
    CanvasRenderer* renderer = RawCanvasRenderer();
    // Without a renderer the mesh goes into a throwaway stream, so overrides and modifiers still
    // have a valid target.
    std::optional<UIMeshStreams> scratch;
    UIMeshStreams& target = renderer ? renderer->meshStreams() : scratch.emplace();
    VertexHelper helper(target);
    try {
        const RectTransform* rect = RawRectTransform();
        // A negative width or height skips the graphic's own mesh, but the modifiers still run. A
        // zero size passes.
        if (rect && rect->rect().width >= 0.0f && rect->rect().height >= 0.0f) OnPopulateMesh(helper);
        ModifyMesh(helper);
    } catch (...) {
        // Part of the mesh may already be written; clearing it keeps a half-built shape from being
        // drawn.
        target.Clear();
        throw;
    }
    // Done last, once the modifiers have written their channels as well.
    if (renderer) renderer->KeepChannels(CanvasRenderer::ChannelsOf(RawCanvas()));
}

void Graphic::ModifyMesh(VertexHelper& helper) {
    const SceneObject* owner = Owner();
    // Most graphics have no modifier: remembered until the components change.
    if (!owner || Memo().noMeshModifiers) return;
    std::vector<Ref<IMeshModifier>>& scratch = MeshModifiers();
    owner->GetComponents<IMeshModifier>(scratch);
    if (scratch.empty()) return;
    // Modifiers may rebuild other graphics (and so reuse the list): walk a copy.
    const std::vector<Ref<IMeshModifier>> modifiers = scratch;
    // An earlier modifier may have destroyed a later one, so each is checked when its turn comes.
    for (const Ref<IMeshModifier>& modifier : modifiers)
        if (IMeshModifier* live = modifier.TryGet()) live->ModifyMesh(helper);
}

void Graphic::UpdateMaterial() {
    CanvasRenderer* renderer = RawCanvasRenderer();
    if (!renderer) return;
    // The slot count is set first, so that slot 0 exists when the material is assigned.
    renderer->set_materialCount(1);
    renderer->SetMaterial(materialForRendering(), 0);
    renderer->SetTexture(mainTexture());
}

// Makes one quad, with corners in the order bottom left, top left, top right, bottom right. For a
// rect from (-50, -20) to (50, 20), vertex 0 is (-50, -20) with texture coordinate (0, 0) and
// vertex 2 is (50, 20) with (1, 1). The two triangles share the diagonal from 0 to 2.
void Graphic::OnPopulateMesh(VertexHelper& vertices) {
    const Rect r = GetPixelAdjustedRect();
    const Color32 tint = m_Color;
    vertices.Clear();
    vertices.AddVert(Vector3(r.xMin(), r.yMin(), 0.0f), tint, Vector4(0.0f, 0.0f, 0.0f, 0.0f));
    vertices.AddVert(Vector3(r.xMin(), r.yMax(), 0.0f), tint, Vector4(0.0f, 1.0f, 0.0f, 0.0f));
    vertices.AddVert(Vector3(r.xMax(), r.yMax(), 0.0f), tint, Vector4(1.0f, 1.0f, 0.0f, 0.0f));
    vertices.AddVert(Vector3(r.xMax(), r.yMin(), 0.0f), tint, Vector4(1.0f, 0.0f, 0.0f, 0.0f));
    vertices.AddTriangle(0, 1, 2);
    vertices.AddTriangle(2, 3, 0);
}

void Graphic::OnCullingChanged() {
    const CanvasRenderer* renderer = RawCanvasRenderer();
    // Culled graphics were skipped by their rebuild; catch up now.
    if (renderer && !renderer->cull() && (m_VertsDirty || m_MaterialDirty))
        CanvasUpdateRegistry::RegisterCanvasElementForGraphicRebuild(this);
}

// Walks from this object up through its parents and asks each enabled raycast filter; a single
// refusal makes the graphic miss. With no filter on the way the point counts as a hit, since the
// rect itself is not tested here.
bool Graphic::Raycast(const Vector2& screenPoint, const Ref<Camera>& eventCamera) {
    if (!isActiveAndEnabled()) return false;
    bool ignoreParentGroups = false;
    for (const SceneObject* node = Owner(); node; node = node->RawParent()) {
        bool keepWalking = true;
        for (size_t i = 0; i < node->GetComponentCount(); ++i) {
            Component* component = node->RawComponent(i);
            // A canvas with its own sorting ends the walk, but the remaining filters on the same
            // object are still asked.
            if (const auto* found = ComponentCast<const Canvas>(component); found && found->overrideSorting())
                keepWalking = false;
            auto* filter = ComponentCast<ICanvasRaycastFilter>(component);
            if (!filter) continue;
            if (auto* group = ComponentCast<CanvasGroup>(component)) {
                // Once a group has set ignoreParentGroups, later groups are passed over, though
                // filters of other kinds still count. The group that sets it is itself still
                // asked.
                if (!group->enabled() || ignoreParentGroups) continue;
                if (group->ignoreParentGroups()) ignoreParentGroups = true;
            } else if (auto* behaviour = ComponentCast<Behaviour>(component); behaviour && !behaviour->enabled()) {
                continue;
            }
            if (!filter->IsRaycastLocationValid(screenPoint, eventCamera)) return false;
        }
        if (!keepWalking) break;
    }
    return true;
}

Vector2 Graphic::PixelAdjustPoint(const Vector2& point) const {
    const Canvas* found = RawCanvas();
    const Transform* self = Owner() ? Owner()->RawTransform() : nullptr;
    if (!SnapsToPixels(found) || !self) return point;
    return RectTransformUtility::PixelAdjustPoint(point, *self, *found);
}

Rect Graphic::GetPixelAdjustedRect() const {
    const Canvas* found = RawCanvas();
    const RectTransform* rect = RawRectTransform();
    if (!rect) return Rect();
    if (!SnapsToPixels(found)) return rect->rect();
    return RectTransformUtility::PixelAdjustRect(*rect, *found);
}

// Fades the renderer's colour and leaves m_Color alone. useRGB and useAlpha choose the channels
// that move; with neither set nothing happens.
void Graphic::CrossFadeColor(const Color& target, float duration, bool ignoreTimeScale, bool useAlpha, bool useRGB) {
    const Ref<CanvasRenderer> renderer = canvasRenderer();
    if (!renderer || (!useRGB && !useAlpha)) return;
    const Color from = renderer->GetColor();
    if (from.Equals(target)) return;
    // Two routines writing the same colour would fight, so the older one ends first.
    if (m_Fade) m_Fade.Stop();
    // A coroutine needs an active object to run on; without one, or with no duration, the target
    // is applied at once. The fade below can therefore divide by duration.
    if (duration <= 0.0f || !Owner() || !Owner()->activeInHierarchy()) {
        Color to = from;
        if (useRGB) to = Color(target.r, target.g, target.b, to.a);
        if (useAlpha) to.a = target.a;
        renderer->SetColor(to);
        return;
    }
    m_Fade = StartCoroutine(FadeRoutine(from, target, duration, ignoreTimeScale, useAlpha, useRGB));
}

void Graphic::CrossFadeAlpha(float alpha, float duration, bool ignoreTimeScale) {
    // The white is a filler: useRGB is false, so only alpha is taken from it.
    CrossFadeColor(Color(1.0f, 1.0f, 1.0f, alpha), duration, ignoreTimeScale, true, false);
}

// The starting colour is fixed at the call, and channels that are not faded are rewritten from it
// each frame, so a colour set on the renderer during a fade is overwritten.
Routine Graphic::FadeRoutine(Color from, Color to, float duration, bool ignoreTimeScale, bool useAlpha, bool useRGB) {
    float elapsed = 0.0f;
    while (true) {
        co_await NextFrame{};
        elapsed += ignoreTimeScale ? Time::unscaledDeltaTime() : Time::deltaTime();
        // With a duration of 0.5 and 0.125 elapsed, t is 0.25, so alpha going from 1 to 0 stands
        // at 0.75. Clamping makes the last step land exactly on the target even after a long
        // frame.
        const float t = Mathf::Clamp01(elapsed / duration);
        const Color mixed = Color::Lerp(from, to, t);
        Color now = from;
        if (useRGB) now = Color(mixed.r, mixed.g, mixed.b, now.a);
        if (useAlpha) now.a = mixed.a;
        // Looked up each frame, as the renderer may be removed while the fade runs.
        if (const Ref<CanvasRenderer> renderer = canvasRenderer()) renderer->SetColor(now);
        if (t >= 1.0f) co_return;
    }
}

void Graphic::Awake() {
    RectTransform::Ensure(Owner());
    if (SceneObject* owner = Owner(); owner && !owner->GetComponent<CanvasRenderer>())
        owner->AddComponent<CanvasRenderer>();
}

void Graphic::OnEnable() {
    // Dropped first, so that later steps look up the canvas from the present parents, which may
    // have changed while the graphic was off.
    ForgetCanvas();
    GraphicRegistry::Refresh(this);
    Canvas::EnsureCanvasUpdateStep();
    SetAllDirty();
}

void Graphic::OnDisable() {
    ForgetCanvas();
    GraphicRegistry::Unregister(this);
    CanvasUpdateRegistry::DisableCanvasElementForRebuild(this);
    // The renderer is a separate component and would keep the last mesh, so it is emptied here.
    if (CanvasRenderer* renderer = RawCanvasRenderer()) renderer->Clear();
    // Called directly, because SetLayoutDirty does nothing for an inactive graphic, and the
    // surrounding layout still has to close the gap.
    LayoutRebuilder::MarkLayoutForRebuild(RectTransform::RawOf(Owner()));
}

void Graphic::OnDestroy() {
    CanvasUpdateRegistry::UnRegisterCanvasElementForRebuild(this);
    GraphicRegistry::Unregister(this);
}

// The registry refuses layout requests during its layout phase but accepts graphic ones, hence the
// two branches.
void Graphic::OnRectTransformDimensionsChange() {
    if (!Owner() || !Owner()->activeInHierarchy()) return;
    // Inside the layout pass the size comes from layout: only the mesh follows.
    if (CanvasUpdateRegistry::IsRebuildingLayout()) {
        SetVerticesDirty();
    } else {
        SetVerticesDirty();
        SetLayoutDirty();
    }
}

// Runs while the old parent is still in place, so its layout is marked; OnTransformParentChanged
// then marks the new one.
void Graphic::OnBeforeTransformParentChanged() { LayoutRebuilder::MarkLayoutForRebuild(RawRectTransform()); }

void Graphic::OnTransformParentChanged() {
    ForgetCanvas();
    GraphicRegistry::Refresh(this);
    SetAllDirty();
}

void Graphic::OnCanvasHierarchyChanged() {
    ForgetCanvas();
    GraphicRegistry::Refresh(this);
    // Pixel snapping and the kept vertex channels depend on the canvas, so the mesh is rebuilt;
    // layout and material are not marked.
    SetVerticesDirty();
}

// Animation may write fields without going through the setters, so everything is taken as changed.
void Graphic::OnDidApplyAnimationProperties() { SetAllDirty(); }

} // namespace KilnEngine::UI
