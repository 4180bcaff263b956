/*
 * Pins the first point of a line to one transform and the second to another. Start switches the
 * line to world space because the points written are world positions; LateUpdate then refreshes
 * them after the frame's Update calls have moved the transforms.
 */
#include "ui/followers/LineRendererFollowPos.h"

#include "kiln/engine/assets/ComponentSerialization.h"

using namespace KilnEngine;

namespace UC {

namespace {
// Compared with a squared length, which saves the square root: it stands for a distance of 1e-5.
constexpr float kSamePointSquared = 1e-10f;
}

void LineRendererFollowPos::Start() {
    if (!lineRenderer) return;
    lineRenderer->set_useWorldSpace(true);
    if (lineRenderer->positionCount() < 2) lineRenderer->set_positionCount(2);
    if (startTrans) lineRenderer->SetPosition(0, startTrans->position());
}

void LineRendererFollowPos::LateUpdate() {
    if (!lineRenderer || !followTarget) return;
    // The count may have been lowered since Start, and points 0 and 1 must exist before they are
    // used.
    if (lineRenderer->positionCount() < 2) lineRenderer->set_positionCount(2);
    // Without a start transform, point 0 keeps its value while point 1 still follows.
    if (startTrans) {
        const Vector3 start = startTrans->position();
        if ((lineRenderer->GetPosition(0) - start).sqrMagnitude() >= kSamePointSquared)
            lineRenderer->SetPosition(0, start);
    }
    lineRenderer->SetPosition(1, followTarget->position() + posOffset);
}

void LineRendererFollowPos::RemapReferences(const ObjectRemap& remap) {
    ComponentSerialization::RemapReferences(*this, remap);
}

void LineRendererFollowPos::RegisterSerialization() {
    using S = ComponentSerialization;
    S::Register<LineRendererFollowPos>(TypeName, S::Field("lineRenderer", &LineRendererFollowPos::lineRenderer),
                                       S::Field("startTrans", &LineRendererFollowPos::startTrans),
                                       S::Field("followTarget", &LineRendererFollowPos::followTarget),
                                       S::Field("posOffset", &LineRendererFollowPos::posOffset));
}

} // namespace UC
