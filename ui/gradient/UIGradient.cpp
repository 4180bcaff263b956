/*
 * Applies a two-colour blend to a mesh by one of two routes, chosen by gradientIntensity on every
 * rebuild. ByAngle projects the vertices on a direction within the graphic's rectangle; ByHeight
 * uses the vertices' own lowest and highest y and moves the two end colours apart to sharpen the
 * change.
 */
#include "ui/gradient/UIGradient.h"

#include "ui/gradient/UIGradientUtils.h"

#include "kiln/base/Format.h"
#include "kiln/engine/Debug.h"
#include "kiln/engine/math/Mathf.h"
#include "kiln/engine/ui/Graphic.h"
#include "kiln/engine/ui/RectTransform.h"
#include "kiln/engine/ui/VertexHelper.h"

#include <algorithm>
#include <cmath>

using namespace KilnEngine;

namespace {

// Where the steepening's (1 - k) or I itself is zero.
constexpr float kSingularIntensity = 0.5f;
// Start values for the search over y, far outside ordinary heights so that the first vertex
// replaces both.
constexpr float kLowestStart = 9999999.0f;
constexpr float kHighestStart = -999999.0f;

} // namespace

void UIGradient::ModifyMesh(UI::VertexHelper& vertices) {
    if (!isActiveAndEnabled()) return;
    UIMeshStreams& mesh = vertices.streamsForWrite();
    // NaN also comes here, as it fails the comparison, and ByHeight turns it away.
    if (gradientIntensity > 1.0f) ByAngle(mesh);
    else ByHeight(mesh);
}

void UIGradient::ByAngle(UIMeshStreams& mesh) {
    const Ref<UI::Graphic> target = graphic();
    const Ref<RectTransform> rectTransform = target ? target->rectTransform() : Ref<RectTransform>();
    const Rect rect = rectTransform ? rectTransform->rect() : Rect();
    Vector2 dir = UIGradientUtils::RotationDir(m_angle);
    if (!m_ignoreRatio) dir = UIGradientUtils::CompensateAspectRatio(rect, dir);
    const UIGradientUtils::Matrix2x3 local = UIGradientUtils::LocalPositionMatrix(rect, dir);
    const Color span = m_color1 - m_color2;
    for (size_t i = 0; i < mesh.vertexCount(); ++i) {
        const Vector3& p = mesh.positions[i];
        // The clamp matters even inside the rectangle: at 45 degrees the projection of the far
        // corner is about 1.21.
        const float t = Mathf::Clamp01((local * Vector2(p.x, p.y)).y);
        mesh.colors[i] = UIGradientUtils::Tint(m_color2 + span * t, mesh.colors[i]);
    }
}

void UIGradient::ByHeight(UIMeshStreams& mesh) {
    const float intensity = gradientIntensity;
    // Written as a negated comparison so that NaN is caught too. At exactly 0.5, k is 1 and the
    // division by 1 - k below would be by zero.
    if (!(intensity > 0.0f) || intensity == kSingularIntensity) {
        if (!m_WarnedIntensity) {
            m_WarnedIntensity = true;
            Debug::LogWarning(System::Format("UIGradient.ModifyMesh, gradientIntensity {0} is not usable", intensity));
        }
        return;
    }
    float lowest = kLowestStart, highest = kHighestStart;
    for (const Vector3& p : mesh.positions) {
        lowest = std::min(lowest, p.y);
        highest = std::max(highest, p.y);
    }
    // Solves for end colours that put colour 2 at t = 1 - intensity and colour 1 at t = intensity.
    // For a channel going from 0 to 1 at intensity 0.8, k is 0.25 and the ends are -1/3 and 4/3,
    // which gives 0 at t 0.2 and 1 at t 0.8. At intensity 1 the ends are the colours themselves.
    const float k = (1.0f - intensity) / intensity;
    const Color c2 = (m_color2 - m_color1 * k) / (1.0f - k);
    const Color c1 = c2 + (m_color1 - c2) / intensity;
    const Color span = c1 - c2;
    for (size_t i = 0; i < mesh.vertexCount(); ++i) {
        // Vertices all at one height give 0, hence c2 for the whole mesh.
        const float t = Mathf::Clamp01(UIGradientUtils::InverseLerp(lowest, highest, mesh.positions[i].y));
        mesh.colors[i] = UIGradientUtils::Tint(c2 + span * t, mesh.colors[i]);
    }
}
