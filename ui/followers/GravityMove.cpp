/*
 * Shifts the background by the accelerometer reading, then pulls it back so that its edges stay
 * outside the camera's view. The shift works on the local position and the covering step on the
 * world position, so the second must read what the first has just written. Start looks the camera
 * up once; without it or the renderer, only the shift runs.
 */
#include "ui/followers/GravityMove.h"

#include "kiln/engine/Input.h"
#include "kiln/engine/SceneObject.h"
#include "kiln/engine/Time.h"
#include "kiln/engine/assets/ComponentSerialization.h"
#include "kiln/engine/math/Mathf.h"

#include <cmath>

using namespace KilnEngine;

namespace {
// The background's centre on one axis so that it covers the view: e its
// half size, h the view's half size, b where it is now.
float Cover(float e, float h, float b) {
    // A background no larger than the view cannot cover it, so it is centred on 0. Otherwise at
    // most one edge is inside: e 5, h 3, b 4 puts the low edge at -1, so the centre becomes 2 and
    // the edges -3 and 7.
    if (2 * h >= 2 * e) return 0.0f;
    float at = b;
    if (b - e > -h) at = e - h;
    if (e + b < h) at += h - (e + b);
    return at;
}
} // namespace

void GravityMove::Start() {
    if (const Ref<SceneObject> tagged = SceneObject::FindWithTag(SceneCameraTag)) m_mainCamera = tagged->GetComponent<Camera>();
}

void GravityMove::Update() {
    if (!m_background) return;
    const Vector3 tilt = Input::acceleration();
    const float step = Time::deltaTime() * m_moveSpeed;
    Vector3 local = m_background->localPosition();
    // The bound is tested before the step is added, so the last step may end slightly past it. The
    // test depends on the tilt's sign, so the way back stays open.
    if ((tilt.x > 0 && local.x < m_rightAnchorX) || (tilt.x <= 0 && local.x > m_leftAnchorX)) local.x += tilt.x * step;
    if ((tilt.y > 0 && local.y < m_topAnchorY) || (tilt.y <= 0 && local.y > m_bottomAnchorY)) local.y += tilt.y * step;
    m_background->set_localPosition(local);

    if (!m_renderer || !m_mainCamera) return;
    const Vector3 extents = m_renderer->bounds().extents;
    const Vector3 at = m_background->position();
    // Height of the view at the background's depth, from the vertical field of view in degrees:
    // distance 10 and 60 degrees give about 11.55.
    const float view = std::fabs(m_mainCamera->transform()->position().z - at.z) * 2.0f *
                       std::tan(m_mainCamera->fieldOfView() * Mathf::Deg2Rad / 2.0f);
    const float halfWidth = view * m_mainCamera->aspect() / 2.0f;
    const float halfHeight = view / 2.0f;
    m_background->set_position({Cover(extents.x, halfWidth, at.x), Cover(extents.y, halfHeight, at.y), at.z});
}

void GravityMove::RemapReferences(const ObjectRemap& remap) { ComponentSerialization::RemapReferences(*this, remap); }

void GravityMove::RegisterSerialization() {
    using S = ComponentSerialization;
    S::Register<GravityMove>(TypeName, S::Field("m_background", &GravityMove::m_background),
                             S::Field("m_renderer", &GravityMove::m_renderer),
                             S::Field("m_moveSpeed", &GravityMove::m_moveSpeed),
                             S::Field("m_leftAnchorX", &GravityMove::m_leftAnchorX),
                             S::Field("m_rightAnchorX", &GravityMove::m_rightAnchorX),
                             S::Field("m_bottomAnchorY", &GravityMove::m_bottomAnchorY),
                             S::Field("m_topAnchorY", &GravityMove::m_topAnchorY));
}
