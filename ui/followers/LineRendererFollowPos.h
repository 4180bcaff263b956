#pragma once
// UC.LineRendererFollowPos: keeps a two-point world-space line stretched
// from a start object to a target (plus an offset), late in every frame.

#include "kiln/engine/MonoBehaviour.h"
#include "kiln/engine/Ref.h"
#include "kiln/engine/Transform.h"
#include "kiln/engine/math/Vector3.h"
#include "kiln/engine/render/LineRenderer.h"

namespace UC {

class LineRendererFollowPos : public KilnEngine::MonoBehaviour {
public:
    static constexpr const char* TypeName = "UC.LineRendererFollowPos";

    void Start() override;
    void LateUpdate() override;

    void RemapReferences(const KilnEngine::ObjectRemap& remap) override;
    static void RegisterSerialization();

    KilnEngine::Ref<KilnEngine::LineRenderer> lineRenderer;
    KilnEngine::Ref<KilnEngine::Transform> startTrans;
    KilnEngine::Ref<KilnEngine::Transform> followTarget;
    KilnEngine::Vector3 posOffset;
};

} // namespace UC
