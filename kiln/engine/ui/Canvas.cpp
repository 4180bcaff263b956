/*
 * Keeps screen-space root canvases matched to the screen or to their camera's view, and drives the
 * canvas update. OnEnable installs the update step, lists the canvas in shared static state and
 * fits it; PerformCanvasUpdate then checks listed canvases against the key saved by their last
 * fit, refits the changed ones, runs CanvasUpdateRegistry and finally raises willRenderCanvases.
 * Setters that move the rectangle fit at once, and those that change drawing mark the graphics
 * below dirty.
 */
#include "kiln/engine/ui/Canvas.h"

#include "kiln/base/Exceptions.h"
#include "kiln/engine/Debug.h"
#include "kiln/engine/PlayerLoop.h"
#include "kiln/engine/Screen.h"
#include "kiln/engine/SceneObject.h"
#include "kiln/engine/assets/Material.h"
#include "kiln/engine/math/Mathf.h"
#include "kiln/engine/render/Camera.h"
#include "kiln/engine/render/Shader.h"
#include "kiln/engine/render/SortingLayer.h"
#include "kiln/engine/ui/CanvasUpdateRegistry.h"
#include "kiln/engine/ui/Graphic.h"
#include "kiln/engine/ui/RectTransform.h"
#include "kiln/engine/ui/detail/UINotify.h"

#include <algorithm>
#include <cmath>

namespace KilnEngine {

namespace {

constexpr const char* kDefaultMaterialName = "Default UI Material";

// The list holds plain pointers and owns nothing: OnEnable adds a canvas, OnDisable and the
// destructor take it out.
struct CanvasState {
    std::vector<Canvas*> enabled;
    Ref<Material> defaultMaterial;
    bool updating = false;
};

// Allocated once and not deleted, so a canvas destroyed during program exit can still erase itself
// from the list.
CanvasState& State() {
    static auto* s_State = new CanvasState();
    return *s_State;
}

// The running canvas on the object, if any.
const Canvas* EnabledCanvasOn(const SceneObject* node) {
    for (size_t i = 0; i < node->GetComponentCount(); ++i) {
        const auto* canvas = ComponentCast<const Canvas>(node->RawComponent(i));
        if (canvas && canvas->enabled()) return canvas;
    }
    return nullptr;
}

// Graphics draw differently after some canvas settings change.
void DirtyGraphics(const Canvas& canvas) {
    const SceneObject* owner = canvas.Owner();
    if (!owner || !canvas.isActiveAndEnabled()) return;
    // The search covers the whole subtree, so graphics under nested canvases are marked too.
    for (const Ref<UI::Graphic>& graphic : owner->GetComponentsInChildren<UI::Graphic>())
        if (UI::Graphic* live = graphic.TryGet()) live->SetVerticesDirty();
}

} // namespace

// m_Fit is not copied, because it describes the rectangle of the source; OnEnable clears it before
// the copy's first fit.
Canvas::Canvas(const Canvas& other)
    : MonoBehaviour(other),
      m_RenderMode(other.m_RenderMode),
      m_SortingOrder(other.m_SortingOrder),
      m_OverrideSorting(other.m_OverrideSorting),
      m_SortingLayerId(other.m_SortingLayerId),
      m_WorldCamera(other.m_WorldCamera),
      m_PlaneDistance(other.m_PlaneDistance),
      m_ReferencePixelsPerUnit(other.m_ReferencePixelsPerUnit),
      m_ScaleFactor(other.m_ScaleFactor),
      m_PixelPerfect(other.m_PixelPerfect),
      m_Channels(other.m_Channels) {}

// Covers a canvas destroyed without OnDisable having run; otherwise there is nothing left to
// erase.
Canvas::~Canvas() { std::erase(State().enabled, this); }

void Canvas::set_renderMode(RenderMode value) {
    if (m_RenderMode == value) return;
    m_RenderMode = value;
    if (isActiveAndEnabled()) FitToScreen();
    DirtyGraphics(*this);
}

void Canvas::set_sortingOrder(int value) { m_SortingOrder = Mathf::Clamp(value, MinSortingOrder, MaxSortingOrder); }

std::string Canvas::sortingLayerName() const { return SortingLayer::IDToName(m_SortingLayerId); }

void Canvas::set_sortingLayerName(std::string value) {
    m_SortingLayerId = value.empty() ? SortingLayer::DefaultId : SortingLayer::NameToID(value);
}

void Canvas::set_sortingLayerID(int value) {
    m_SortingLayerId = SortingLayer::IsValid(value) ? value : SortingLayer::DefaultId;
}

Ref<Camera> Canvas::worldCamera() const { return m_WorldCamera; }

void Canvas::set_worldCamera(const Ref<Camera>& value) {
    if (m_WorldCamera.Handle() == value.Handle()) return;
    m_WorldCamera = value;
    if (isActiveAndEnabled()) FitToScreen();
}

void Canvas::set_planeDistance(float value) {
    if (m_PlaneDistance == value) return;
    m_PlaneDistance = value;
    // Fits at once because NeedsFit can't notice this change with an orthographic camera, whose
    // view height doesn't depend on the distance.
    if (isActiveAndEnabled()) FitToScreen();
}

void Canvas::set_referencePixelsPerUnit(float value) {
    if (m_ReferencePixelsPerUnit == value) return;
    m_ReferencePixelsPerUnit = value;
    DirtyGraphics(*this);
}

void Canvas::set_scaleFactor(float value) {
    // FitToScreen divides by this value. The finite test is needed beside the range test, since
    // NaN <= 0 is false.
    if (!std::isfinite(value) || value <= 0.0f)
        throw System::ArgumentOutOfRangeException("Canvas scaleFactor must be a finite number above 0, not " +
                                                  std::to_string(value));
    if (m_ScaleFactor == value) return;
    m_ScaleFactor = value;
    if (isActiveAndEnabled()) FitToScreen();
    DirtyGraphics(*this);
}

void Canvas::set_pixelPerfect(bool value) {
    if (m_PixelPerfect == value) return;
    m_PixelPerfect = value;
    DirtyGraphics(*this);
}

void Canvas::set_additionalShaderChannels(AdditionalCanvasShaderChannels value) {
    if (m_Channels == value) return;
    m_Channels = value;
    DirtyGraphics(*this);
}

bool Canvas::isRootCanvas() const {
    const SceneObject* owner = Owner();
    for (const SceneObject* node = owner ? owner->RawParent() : nullptr; node; node = node->RawParent())
        if (EnabledCanvasOn(node)) return false;
    return true;
}

Ref<Canvas> Canvas::rootCanvas() const { return Ref<Canvas>(const_cast<Canvas*>(RawRoot())); }

// Walks to the top without stopping, so the outermost enabled canvas wins: with canvases on A > B
// > C, C gets A. With none above, the canvas is its own root.
const Canvas* Canvas::RawRoot() const {
    const Canvas* top = this;
    const SceneObject* owner = Owner();
    for (const SceneObject* node = owner ? owner->RawParent() : nullptr; node; node = node->RawParent())
        if (const Canvas* canvas = EnabledCanvasOn(node)) top = canvas;
    return top;
}

// Unlike RawRoot, starts at the object itself and stops at the first hit; null when there is none.
const Canvas* Canvas::RawNearest(const SceneObject* object) {
    for (const SceneObject* node = object; node; node = node->RawParent())
        if (const Canvas* canvas = EnabledCanvasOn(node)) return canvas;
    return nullptr;
}

Ref<RectTransform> Canvas::rectTransform() const {
    const SceneObject* owner = Owner();
    return RectTransform::Of(owner);
}

Rect Canvas::pixelRect() const {
    if (const Camera* camera = m_WorldCamera.TryGet(); camera && m_RenderMode == RenderMode::ScreenSpaceCamera)
        return camera->pixelRect();
    return Rect(0.0f, 0.0f, static_cast<float>(Screen::width()), static_cast<float>(Screen::height()));
}

// Created on first use and kept; created again if the cached reference has become null.
Ref<Material> Canvas::GetDefaultCanvasMaterial() {
    CanvasState& state = State();
    if (!state.defaultMaterial) {
        state.defaultMaterial = Object::Create<Material>(Shader::Find(Shader::UIDefault));
        state.defaultMaterial->set_name(kDefaultMaterialName);
    }
    return state.defaultMaterial;
}

const std::vector<Canvas*>& Canvas::EnabledCanvases() { return State().enabled; }

System::BasicEvent<Canvas::WillRenderCanvases>& Canvas::willRenderCanvases() {
    static auto* s_Event = new System::BasicEvent<WillRenderCanvases>();
    return *s_Event;
}

void Canvas::EnsureCanvasUpdateStep() { PlayerLoop::SetCanvasUpdateStep(&Canvas::PerformCanvasUpdate); }

void Canvas::PerformCanvasUpdate() {
    CanvasState& state = State();
    // Reached when a rebuild or a willRenderCanvases handler forces an update; running it would
    // nest one pass in another.
    if (state.updating) {
        Debug::LogError("Canvas.ForceUpdateCanvases> called from inside the canvas update; ignored");
        return;
    }
    // The usual steady frame: nothing to fit, rebuild, clip or tell.
    bool fit = false;
    for (const Canvas* canvas : state.enabled) fit = fit || canvas->NeedsFit();
    if (!fit && !UI::CanvasUpdateRegistry::HasWork() && willRenderCanvases().IsEmpty()) return;
    state.updating = true;
    // Clears the flag on each way out, including an exception from a fit or the registry; a flag
    // left set would block later updates.
    struct Done {
        bool& flag;
        ~Done() { flag = false; }
    } done{state.updating};
    // By index: a fit may enable or disable canvases.
    for (size_t i = 0; fit && i < state.enabled.size(); ++i) {
        Canvas* canvas = state.enabled[i];
        if (canvas->NeedsFit()) canvas->FitToScreen();
    }
    // Runs after the fits, so rebuilds work with the new rectangles, and before the handlers,
    // which then find the rebuilds done.
    UI::CanvasUpdateRegistry::PerformUpdate();
    try {
        willRenderCanvases().Invoke();
    } catch (...) {
        // A throwing handler is logged here and doesn't reach the frame loop.
        Debug::Write(LogType::Exception, System::DescribeException(std::current_exception()),
                     "Canvas.willRenderCanvases handler");
    }
}

void Canvas::ForceUpdateCanvases() {
    // Forgets the last fit so that NeedsFit reports true even if nothing changed; world-space
    // canvases still answer false.
    for (Canvas* canvas : State().enabled) canvas->m_Fit.fitted = false;
    PerformCanvasUpdate();
}

void Canvas::Awake() { RectTransform::Ensure(Owner()); }

void Canvas::OnEnable() {
    EnsureCanvasUpdateStep();
    auto& enabled = State().enabled;
    // Guards against a second entry for the same canvas.
    if (std::find(enabled.begin(), enabled.end(), this) == enabled.end()) enabled.push_back(this);
    // Screen or camera may have changed while the canvas was off, so the old key is dropped.
    m_Fit.fitted = false;
    FitToScreen();
    UI::detail::NotifySubtree(Owner(), &EventSystems::UIBehaviour::OnCanvasHierarchyChanged, "OnCanvasHierarchyChanged");
}

void Canvas::OnDisable() {
    // Leaves the list before the subtree is told, so listeners reading EnabledCanvases no longer
    // find this canvas.
    std::erase(State().enabled, this);
    UI::detail::NotifySubtree(Owner(), &EventSystems::UIBehaviour::OnCanvasHierarchyChanged, "OnCanvasHierarchyChanged");
}

namespace {
// World height of a camera's view at `distance`.
float ViewHeight(const Camera& camera, float distance) {
    // The orthographic size is half the height: 5 gives 10. In perspective the height grows with
    // distance: a 60 degree field of view at distance 100 gives 2 * 100 * tan(30°), about 115.5.
    if (camera.orthographic()) return camera.orthographicSize() * 2.0f;
    return 2.0f * distance * std::tan(camera.fieldOfView() * Mathf::Deg2Rad * 0.5f);
}
} // namespace

bool Canvas::NeedsFit() const {
    if (m_RenderMode == RenderMode::WorldSpace) return false;
    if (!m_Fit.fitted || m_Fit.width != Screen::width() || m_Fit.height != Screen::height() ||
        m_Fit.scaleFactor != m_ScaleFactor || m_Fit.mode != m_RenderMode)
        return true;
    const Camera* camera = m_RenderMode == RenderMode::ScreenSpaceCamera ? m_WorldCamera.TryGet() : nullptr;
    // A non-zero cameraScale means the last fit used a camera. If that camera is gone now, one
    // more fit puts the canvas back on plain screen coordinates.
    if (!camera) return m_Fit.cameraScale != 0.0f;
    const Transform* eye = camera->Owner() ? camera->Owner()->RawTransform() : nullptr;
    return !eye || !eye->position().Equals(m_Fit.cameraPosition) || !(eye->rotation() == m_Fit.cameraRotation) ||
           m_Fit.cameraScale != ViewHeight(*camera, m_PlaneDistance);
}

void Canvas::FitToScreen() {
    // A nested canvas keeps the rectangle its own layout gives it, and a world-space one is placed
    // by the scene.
    if (m_RenderMode == RenderMode::WorldSpace || !isRootCanvas()) return;
    Ref<RectTransform> rect = rectTransform();
    if (!rect) return;
    const int width = Screen::width(), height = Screen::height();
    const Vector2 screen(static_cast<float>(width), static_cast<float>(height));
    // With both anchors on the same point, sizeDelta is the size itself and the parent's size
    // plays no part.
    rect->set_anchorMin(Vector2::zero());
    rect->set_anchorMax(Vector2::zero());
    rect->set_pivot(Vector2(0.5f, 0.5f));
    // The size shrinks by the factor that the scale below grows by: a 1920x1080 screen at factor 2
    // gives 960x540 units, drawn at scale 2.
    rect->set_sizeDelta(screen * (1.0f / m_ScaleFactor));
    // Saved with cameraScale 0, which NeedsFit reads as fitted without a camera; the camera branch
    // overwrites it at the end.
    m_Fit = FitKey{width, height, m_ScaleFactor, m_RenderMode, Vector3(), Quaternion::identity(), 0.0f, true};
    const Camera* camera = m_RenderMode == RenderMode::ScreenSpaceCamera ? m_WorldCamera.TryGet() : nullptr;
    const Transform* eye = camera && camera->Owner() ? camera->Owner()->RawTransform() : nullptr;
    if (!eye) {
        rect->set_localScale(Vector3(m_ScaleFactor, m_ScaleFactor, m_ScaleFactor));
        rect->set_rotation(Quaternion::identity());
        // The pivot is the centre, so half the screen size puts the lower left corner at the
        // origin.
        rect->set_position(Vector3(screen.x * 0.5f, screen.y * 0.5f, 0.0f));
        return;
    }
    const float viewHeight = ViewHeight(*camera, m_PlaneDistance);
    // Makes the canvas fill the view's height at the plane: height 10, 1080 pixels and factor 2
    // give about 0.0185, and 540 units times that is 10.
    const float unitsPerPixel = viewHeight / screen.y * m_ScaleFactor;
    rect->set_localScale(Vector3(unitsPerPixel, unitsPerPixel, unitsPerPixel));
    rect->set_rotation(eye->rotation());
    rect->set_position(eye->position() + eye->forward() * m_PlaneDistance);
    // Stores the pose and view height that NeedsFit compares, so a moved, turned or zoomed camera
    // causes a new fit.
    m_Fit.cameraPosition = eye->position();
    m_Fit.cameraRotation = eye->rotation();
    m_Fit.cameraScale = viewHeight;
}

} // namespace KilnEngine
