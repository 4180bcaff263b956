#pragma once
// Camera: a view into the scene. It looks along its transform's forward
// (+z) with its up as up; scale plays no part.
//
// - Projection: perspective (fieldOfView: vertical, degrees) or
//   orthographic (orthographicSize: half the view's height in world units),
//   between nearClipPlane and farClipPlane.
// - Where it draws: targetTexture when set, else the screen; `rect` is the
//   part of that target it covers, as fractions (viewport), pixelRect the
//   same in pixels. aspect follows the pixel rect unless set.
// - What it draws (software screen view, ScreenView.h): the canvases that
//   render with it and the sprite and line renderers on layers of
//   cullingMask, after clearing by clearFlags. Cameras draw in order of
//   depth (lower first). eventMask is the layers its raycasts take.
// - Conversions: screen points are pixels of the target with the origin at
//   its bottom-left corner and z the distance along forward; viewport
//   points are 0..1 over the camera's rect.
// - main: the first enabled camera (in the order they were enabled) whose
//   object is tagged "MainCamera"; null when none is.

#include "kiln/engine/MonoBehaviour.h"
#include "kiln/engine/math/Color.h"
#include "kiln/engine/math/Matrix4x4.h"
#include "kiln/engine/math/Ray.h"
#include "kiln/engine/math/Rect.h"
#include "kiln/engine/math/Vector3.h"

#include <vector>

namespace KilnEngine {

class RenderTexture;

enum class CameraClearFlags { Skybox = 1, Color = 2, SolidColor = 2, Depth = 3, Nothing = 4 };

class Camera : public MonoBehaviour {
public:
    static constexpr const char* TypeName = "KilnEngine.Camera";
    static constexpr const char* MainCameraTag = "MainCamera";

    Camera() = default;
    Camera(const Camera& other);
    ~Camera() override;

    bool orthographic() const noexcept { return m_Orthographic; }
    void set_orthographic(bool value) noexcept { m_Orthographic = value; }
    float orthographicSize() const noexcept { return m_OrthographicSize; }
    void set_orthographicSize(float value) noexcept { m_OrthographicSize = value; }
    float fieldOfView() const noexcept { return m_FieldOfView; }
    // Clamped to 0.00001..179 degrees.
    void set_fieldOfView(float value);
    float nearClipPlane() const noexcept { return m_Near; }
    void set_nearClipPlane(float value) noexcept { m_Near = value; }
    float farClipPlane() const noexcept { return m_Far; }
    void set_farClipPlane(float value) noexcept { m_Far = value; }
    float aspect() const;
    void set_aspect(float value);
    void ResetAspect() noexcept { m_AspectSet = false; }

    float depth() const noexcept { return m_Depth; }
    void set_depth(float value) noexcept { m_Depth = value; }
    int cullingMask() const noexcept { return m_CullingMask; }
    void set_cullingMask(int value) noexcept { m_CullingMask = value; }
    int eventMask() const noexcept { return m_EventMask; }
    void set_eventMask(int value) noexcept { m_EventMask = value; }
    CameraClearFlags clearFlags() const noexcept { return m_ClearFlags; }
    void set_clearFlags(CameraClearFlags value) noexcept { m_ClearFlags = value; }
    Color backgroundColor() const noexcept { return m_Background; }
    void set_backgroundColor(const Color& value) noexcept { m_Background = value; }

    Ref<RenderTexture> targetTexture() const;
    void set_targetTexture(const Ref<RenderTexture>& value);
    // Output switches (HDR, multisampling, rendering through a texture).
    bool allowHDR() const noexcept { return m_AllowHDR; }
    void set_allowHDR(bool value) noexcept { m_AllowHDR = value; }
    bool allowMSAA() const noexcept { return m_AllowMSAA; }
    void set_allowMSAA(bool value) noexcept { m_AllowMSAA = value; }
    bool forceIntoRenderTexture() const noexcept { return m_ForceIntoRenderTexture; }
    void set_forceIntoRenderTexture(bool value) noexcept { m_ForceIntoRenderTexture = value; }
    Rect rect() const noexcept { return m_Rect; }
    void set_rect(const Rect& value) noexcept { m_Rect = value; }
    Rect pixelRect() const;
    int pixelWidth() const;
    int pixelHeight() const;

    // Right-handed camera space (looking down -z) and a clip-space projection.
    Matrix4x4 worldToCameraMatrix() const;
    Matrix4x4 cameraToWorldMatrix() const;
    Matrix4x4 projectionMatrix() const;

    Vector3 WorldToScreenPoint(const Vector3& position) const;
    Vector3 ScreenToWorldPoint(const Vector3& position) const;
    Vector3 WorldToViewportPoint(const Vector3& position) const;
    Vector3 ViewportToWorldPoint(const Vector3& position) const;
    Vector3 ScreenToViewportPoint(const Vector3& position) const;
    Vector3 ViewportToScreenPoint(const Vector3& position) const;
    Ray ScreenPointToRay(const Vector3& position) const;
    Ray ViewportPointToRay(const Vector3& position) const;

    // Draws this camera now into its target (software screen view).
    void Render();

    static Ref<Camera> main();
    // Enabled cameras in the order they were enabled.
    static std::vector<Ref<Camera>> allCameras();
    static int allCamerasCount();
    // The camera drawing at the moment (during Render), else null.
    static Ref<Camera> current();

    void OnEnable() override;
    void OnDisable() override;

    // Engine internals.
    static void SetCurrent(Camera* camera) noexcept;

private:
    // Camera-local point (+z forward) of a world point, and back.
    Vector3 ToView(const Vector3& world) const;
    Vector3 FromView(const Vector3& view) const;
    // Half-extents of the view at distance 1 (perspective) or of the box (orthographic).
    Vector2 ViewHalfSize() const;

    bool m_Orthographic = false;
    float m_OrthographicSize = 5.0f;
    float m_FieldOfView = 60.0f;
    float m_Near = 0.3f;
    float m_Far = 1000.0f;
    float m_Aspect = 1.0f;
    bool m_AspectSet = false;
    float m_Depth = 0.0f;
    int m_CullingMask = -1;
    int m_EventMask = -1;
    CameraClearFlags m_ClearFlags = CameraClearFlags::Skybox;
    Color m_Background{0.19215687f, 0.3019608f, 0.4745098f, 0.0f};
    Rect m_Rect{0.0f, 0.0f, 1.0f, 1.0f};
    bool m_AllowHDR = true;
    bool m_AllowMSAA = true;
    bool m_ForceIntoRenderTexture = false;
    Ref<RenderTexture> m_TargetTexture;
};

} // namespace KilnEngine
