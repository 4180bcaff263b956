/*
 * Fits a camera's vertical field of view to a world width by measuring at the distance of the
 * bounds' centre. Setters store their value and go through Readapt, while the inherited Start and
 * Update reach the same Adapt when the screen changes. Adapt works from the field of view captured
 * on its first run, so repeated runs do not build on each other.
 */
#include "ui/adaptable/CameraAdaptable.h"

#include "kiln/engine/Transform.h"
#include "kiln/engine/assets/ComponentSerialization.h"
#include "kiln/engine/math/Mathf.h"

#include <cmath>

using namespace KilnEngine;

namespace UC::Adaptable {

namespace {
// Height of the view at that distance: at 10 units with 90 degrees it is 10 * 2 * tan(45) = 20.
float VisibleHeight(float dist, float fovDegrees) {
    return dist * 2.0f * std::tan(fovDegrees * Mathf::Deg2Rad / 2.0f);
}
} // namespace

Ref<Camera> CameraAdaptable::Cam() {
    // The lookup is repeated on later calls for as long as no camera has been found.
    if (!m_Cam) m_Cam = GetComponentInChildren<Camera>(true);
    return m_Cam;
}

float CameraAdaptable::Distance(const Camera& camera) const {
    return Vector3::Distance(camera.transform()->position(), m_worldBounds.center);
}

void CameraAdaptable::Adapt(std::optional<ScreenOrientation>, int, int) {
    const Ref<Camera> camera = Cam();
    if (!camera) return;
    // Must come before any write to the field of view, or an adapted value would be taken as the
    // authored one.
    if (m_baseFOV == 0.0f) m_baseFOV = camera->fieldOfView();
    const float dist = Distance(*camera);
    const float aspect = camera->aspect();
    if (aspect <= 0.0f) return;
    float H = 0.0f;
    if (aspect > REF_RESOLUTION_ASPECT_RATIO) {
        if (!m_enableAdjustMaxSize || m_worldMaxSize.x >= VisibleHeight(dist, m_baseFOV) * aspect) {
            camera->set_fieldOfView(m_baseFOV);
            return;
        }
        H = m_worldMaxSize.x / aspect;
        // A max width of 0 counts as unset, so the bounds' width is used. With 10 set, aspect 1,
        // distance 10 and an authored 60 degrees, the visible width of 11.5 is too much, so H = 10
        // and the result is about 53 degrees.
        if (H == 0.0f) H = 2.0f * m_worldBounds.extents.x / aspect;
    } else {
        // Height that makes the width exact: extents.x 5 at aspect 0.5 gives 10 / 0.5 = 20, which
        // at distance 10 needs 2 * atan(1) = 90 degrees.
        H = 2.0f * m_worldBounds.extents.x / aspect;
    }
    if (dist != 0.0f) camera->set_fieldOfView(2.0f * std::atan(H / 2.0f / dist) * Mathf::Rad2Deg);
}

Vector2 CameraAdaptable::GetCameraViewSize() {
    const Ref<Camera> camera = Cam();
    if (!camera) return Vector2::zero();
    const float height = VisibleHeight(Distance(*camera), m_baseFOV);
    return {height * camera->aspect(), height};
}

// Reading through the caching getters also refreshes what IsDirty compares, so the next Update
// does not adapt again for the same screen.
void CameraAdaptable::Readapt() {
    const std::optional<ScreenOrientation> orientation = Orientation();
    const int width = ScreenWidth();
    const int height = ScreenHeight();
    Adapt(orientation, width, height);
}

void CameraAdaptable::set_WorldBounds(const Bounds& value) {
    m_worldBounds = value;
    Readapt();
}
void CameraAdaptable::set_WorldMaxSize(const Vector2& value) {
    m_worldMaxSize = value;
    Readapt();
}
void CameraAdaptable::set_EnableAdjustMaxSize(bool value) {
    m_enableAdjustMaxSize = value;
    Readapt();
}

void CameraAdaptable::RemapReferences(const ObjectRemap& remap) {
    ComponentSerialization::RemapReferences(*this, remap);
}

void CameraAdaptable::RegisterSerialization() {
    using S = ComponentSerialization;
    // Bounds are stored as their centre and extents.
    S::Register<CameraAdaptable>(
        TypeName,
        S::Field<CameraAdaptable>(
            "m_worldBounds.center", [](const CameraAdaptable& c) { return c.m_worldBounds.center; },
            [](CameraAdaptable& c, Vector3 v) { c.m_worldBounds.center = v; }),
        S::Field<CameraAdaptable>(
            "m_worldBounds.extents", [](const CameraAdaptable& c) { return c.m_worldBounds.extents; },
            [](CameraAdaptable& c, Vector3 v) { c.m_worldBounds.extents = v; }),
        S::Field("m_worldMaxSize", &CameraAdaptable::m_worldMaxSize),
                                 S::Field("m_enableAdjustMaxSize", &CameraAdaptable::m_enableAdjustMaxSize));
}

} // namespace UC::Adaptable
