/*
 * Keeps a process-wide list of enabled cameras and turns points between world, viewport and screen
 * space from each camera's pose and settings. World points pass through ToView into camera-local
 * space, are divided by the half extents of ViewHalfSize to give viewport fractions, then are
 * scaled by pixelRect to pixels; the opposite conversions undo those steps in reverse. Nothing
 * derived is cached, so a change to the transform, target or screen size shows in the next call.
 * OnEnable adds a camera to the list, and both OnDisable and the destructor take it out.
 */
#include "kiln/engine/render/Camera.h"

#include "kiln/engine/Screen.h"
#include "kiln/engine/SceneObject.h"
#include "kiln/engine/Transform.h"
#include "kiln/engine/math/Mathf.h"
#include "kiln/engine/math/Quaternion.h"
#include "kiln/engine/render/RenderTexture.h"

#include <algorithm>
#include <cmath>

namespace KilnEngine {

namespace {
// Both limits keep tan(fov / 2) usable: above zero the view has some height, and below 180 degrees
// the tangent stays finite.
constexpr float kMinFieldOfView = 0.00001f;
constexpr float kMaxFieldOfView = 179.0f;

// Raw pointers that own nothing; they stay valid because a camera removes itself through Forget
// before it is gone.
struct CameraList {
    std::vector<Camera*> enabled;
    Camera* current = nullptr;
};

CameraList& Cameras() {
    // Never deleted, so a camera destroyed during program exit can still reach the list.
    static auto* s_List = new CameraList();
    return *s_List;
}

// Does nothing for a camera that isn't listed, so OnDisable followed by the destructor is
// harmless. Clearing current as well keeps current() from handing out a destroyed camera.
void Forget(Camera* camera) {
    auto& list = Cameras();
    std::erase(list.enabled, camera);
    if (list.current == camera) list.current = nullptr;
}
} // namespace

// The copy isn't put in the enabled list; only its own OnEnable does that. A new setting must be
// added here too, or copies fall back to its default.
Camera::Camera(const Camera& other)
    : MonoBehaviour(other),
      m_Orthographic(other.m_Orthographic),
      m_OrthographicSize(other.m_OrthographicSize),
      m_FieldOfView(other.m_FieldOfView),
      m_Near(other.m_Near),
      m_Far(other.m_Far),
      m_Aspect(other.m_Aspect),
      m_AspectSet(other.m_AspectSet),
      m_Depth(other.m_Depth),
      m_CullingMask(other.m_CullingMask),
      m_EventMask(other.m_EventMask),
      m_ClearFlags(other.m_ClearFlags),
      m_Background(other.m_Background),
      m_Rect(other.m_Rect),
      m_AllowHDR(other.m_AllowHDR),
      m_AllowMSAA(other.m_AllowMSAA),
      m_ForceIntoRenderTexture(other.m_ForceIntoRenderTexture),
      m_TargetTexture(other.m_TargetTexture) {}

Camera::~Camera() { Forget(this); }

void Camera::set_fieldOfView(float value) {
    // NaN would not be caught reliably by a range clamp, so the old angle is kept.
    if (std::isnan(value)) return;
    m_FieldOfView = Mathf::Clamp(value, kMinFieldOfView, kMaxFieldOfView);
}

float Camera::aspect() const {
    if (m_AspectSet) return m_Aspect;
    // Without an explicit aspect the ratio follows the target, and an empty rect gives 1 instead
    // of dividing by zero.
    const Rect pixels = pixelRect();
    return pixels.height > 0.0f ? pixels.width / pixels.height : 1.0f;
}

void Camera::set_aspect(float value) {
    m_Aspect = value;
    m_AspectSet = true;
}

Ref<RenderTexture> Camera::targetTexture() const { return m_TargetTexture; }
void Camera::set_targetTexture(const Ref<RenderTexture>& value) { m_TargetTexture = value; }

Rect Camera::pixelRect() const {
    float width = static_cast<float>(Screen::width());
    float height = static_cast<float>(Screen::height());
    if (const RenderTexture* target = m_TargetTexture.TryGet()) {
        width = static_cast<float>(target->width());
        height = static_cast<float>(target->height());
    }
    // Edges are clamped rather than the size, so a rect hanging over the target is cut off: x 0.5
    // with width 1 on an 800 pixel target gives x 400, width 400.
    const float x0 = Mathf::Clamp01(m_Rect.x), y0 = Mathf::Clamp01(m_Rect.y);
    const float x1 = Mathf::Clamp01(m_Rect.xMax()), y1 = Mathf::Clamp01(m_Rect.yMax());
    return Rect(x0 * width, y0 * height, std::max(0.0f, x1 - x0) * width, std::max(0.0f, y1 - y0) * height);
}

int Camera::pixelWidth() const { return static_cast<int>(pixelRect().width); }
int Camera::pixelHeight() const { return static_cast<int>(pixelRect().height); }

Vector3 Camera::ToView(const Vector3& world) const {
    const Transform* t = Owner() ? Owner()->RawTransform() : nullptr;
    if (!t) return world;
    return Quaternion::Inverse(t->rotation()) * (world - t->position());
}

Vector3 Camera::FromView(const Vector3& view) const {
    const Transform* t = Owner() ? Owner()->RawTransform() : nullptr;
    if (!t) return view;
    return t->rotation() * view + t->position();
}

// For perspective this is the half size at distance 1, which callers multiply by depth: 60 degrees
// gives a half height of about 0.577.
Vector2 Camera::ViewHalfSize() const {
    const float halfHeight = m_Orthographic ? m_OrthographicSize : std::tan(m_FieldOfView * Mathf::Deg2Rad * 0.5f);
    return Vector2(halfHeight * aspect(), halfHeight);
}

Matrix4x4 Camera::worldToCameraMatrix() const {
    const Transform* t = Owner() ? Owner()->RawTransform() : nullptr;
    const Matrix4x4 pose = t ? Matrix4x4::TRS(t->position(), t->rotation(), Vector3::one()) : Matrix4x4::identity();
    // ToView keeps +z forward, while this matrix flips z after undoing the pose, so points in
    // front get negative z. The pose uses unit scale to leave the object's scale out.
    return Matrix4x4::Scale(Vector3(1.0f, 1.0f, -1.0f)) * pose.inverse();
}

Matrix4x4 Camera::cameraToWorldMatrix() const { return worldToCameraMatrix().inverse(); }

Matrix4x4 Camera::projectionMatrix() const {
    Matrix4x4 m;
    const Vector2 half = ViewHalfSize();
    const float n = m_Near, f = m_Far;
    if (m_Orthographic) {
        m.m00 = 1.0f / half.x;
        m.m11 = 1.0f / half.y;
        // Maps the near plane to -1 and the far plane to 1: with n 1 and f 3, z -1 gives 1 - 2 =
        // -1 and z -3 gives 3 - 2 = 1.
        m.m22 = -2.0f / (f - n);
        m.m23 = -(f + n) / (f - n);
        m.m33 = 1.0f;
    } else {
        m.m00 = 1.0f / half.x;
        m.m11 = 1.0f / half.y;
        m.m22 = -(f + n) / (f - n);
        m.m23 = -2.0f * f * n / (f - n);
        // Puts -z into w, so the later divide by w shrinks distant points; depth after that divide
        // again runs from -1 at near to 1 at far.
        m.m32 = -1.0f;
    }
    return m;
}

Vector3 Camera::WorldToViewportPoint(const Vector3& position) const {
    const Vector3 v = ToView(position);
    const Vector2 half = ViewHalfSize();
    if (m_Orthographic) return Vector3(v.x / half.x * 0.5f + 0.5f, v.y / half.y * 0.5f + 0.5f, v.z);
    // A point level with the eye has no projection, so the centre is returned. Points behind are
    // still projected, mirrored, and only their negative z tells them apart.
    if (v.z == 0.0f) return Vector3(0.5f, 0.5f, 0.0f);
    return Vector3(v.x / (v.z * half.x) * 0.5f + 0.5f, v.y / (v.z * half.y) * 0.5f + 0.5f, v.z);
}

Vector3 Camera::ViewportToWorldPoint(const Vector3& position) const {
    const Vector2 half = ViewHalfSize();
    const float x = (position.x - 0.5f) * 2.0f * half.x;
    const float y = (position.y - 0.5f) * 2.0f * half.y;
    if (m_Orthographic) return FromView(Vector3(x, y, position.z));
    // Undoes the perspective divide, so z must be the distance along forward: with half width 1,
    // viewport x 0.75 at z 2 gives 0.5 * 2 = 1.
    return FromView(Vector3(x * position.z, y * position.z, position.z));
}

Vector3 Camera::ViewportToScreenPoint(const Vector3& position) const {
    const Rect pixels = pixelRect();
    return Vector3(pixels.x + position.x * pixels.width, pixels.y + position.y * pixels.height, position.z);
}

Vector3 Camera::ScreenToViewportPoint(const Vector3& position) const {
    const Rect pixels = pixelRect();
    const float x = pixels.width != 0.0f ? (position.x - pixels.x) / pixels.width : 0.0f;
    const float y = pixels.height != 0.0f ? (position.y - pixels.y) / pixels.height : 0.0f;
    return Vector3(x, y, position.z);
}

Vector3 Camera::WorldToScreenPoint(const Vector3& position) const {
    return ViewportToScreenPoint(WorldToViewportPoint(position));
}

Vector3 Camera::ScreenToWorldPoint(const Vector3& position) const {
    return ViewportToWorldPoint(ScreenToViewportPoint(position));
}

// Ignores the z passed in and starts on the near plane. Orthographic rays all run parallel to
// forward, while perspective rays fan out from the eye.
Ray Camera::ViewportPointToRay(const Vector3& position) const {
    const Vector3 nearPoint = ViewportToWorldPoint(Vector3(position.x, position.y, m_Near));
    if (m_Orthographic) {
        const Transform* t = Owner() ? Owner()->RawTransform() : nullptr;
        return Ray(nearPoint, t ? t->forward() : Vector3::forward());
    }
    const Transform* t = Owner() ? Owner()->RawTransform() : nullptr;
    const Vector3 eye = t ? t->position() : Vector3::zero();
    return Ray(nearPoint, nearPoint - eye);
}

Ray Camera::ScreenPointToRay(const Vector3& position) const { return ViewportPointToRay(ScreenToViewportPoint(position)); }

Ref<Camera> Camera::main() {
    for (Camera* camera : Cameras().enabled)
        if (camera->CompareTag(MainCameraTag)) return Ref<Camera>(camera);
    return {};
}

std::vector<Ref<Camera>> Camera::allCameras() {
    // A snapshot, so cameras enabled or disabled while a caller walks it don't disturb the walk.
    std::vector<Ref<Camera>> out;
    for (Camera* camera : Cameras().enabled) out.emplace_back(camera);
    return out;
}

int Camera::allCamerasCount() { return static_cast<int>(Cameras().enabled.size()); }

Ref<Camera> Camera::current() {
    Camera* camera = Cameras().current;
    return camera ? Ref<Camera>(camera) : Ref<Camera>();
}

void Camera::SetCurrent(Camera* camera) noexcept { Cameras().current = camera; }

void Camera::OnEnable() {
    auto& list = Cameras();
    // The search keeps a camera from being listed twice. Re-enabling after a disable puts it at
    // the back, which can change which camera main() finds first.
    if (std::find(list.enabled.begin(), list.enabled.end(), this) == list.enabled.end()) list.enabled.push_back(this);
}

void Camera::OnDisable() { Forget(this); }

} // namespace KilnEngine
