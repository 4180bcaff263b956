#pragma once
// GroupClip: clips every renderer on its object and below it (inactive ones
// included), found when it starts and on UpdateRenderers, and the
// skeletal-animation renderer on its object, whose materials it follows
// through the skeleton's rebuild notification: the materials it saw before
// are reset to kReset, the current ones get the last rectangle.
//
// SetClip before the renderer list is built only remembers the rectangle;
// UpdateRenderers applies it. Main thread only.

#include "ui/framework/AdditiveClipBase.h"

#include "kiln/engine/assets/Material.h"
#include "kiln/engine/render/MeshRenderer.h"
#include "kiln/engine/render/Renderer.h"
#include "kiln/engine/skeletal/SkeletonAnimation.h"

#include <vector>

namespace LuaFramework {

class GroupClip : public AdditiveClipBase {
public:
    static constexpr const char* TypeName = "LuaFramework.GroupClip";
    // The initial and the reset rectangle: nothing clipped.
    static constexpr float kReset = 10000.0f;
    static constexpr size_t kHelpListCapacity = 4;

    GroupClip() { _helpList.reserve(kHelpListCapacity); }
    // A copy finds its own renderers and skeleton.
    GroupClip(const GroupClip& other) : AdditiveClipBase(other) { _helpList.reserve(kHelpListCapacity); }

    void UpdateRenderers();
    void ResetAll();
    void SetClip(float x1, float y1, float x2, float y2) override;

    const std::vector<KilnEngine::Ref<KilnEngine::Renderer>>& renderers() const noexcept { return _renderers; }

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    void OnSkeletonRebuilt();
    void ApplyLast(KilnEngine::Material& material) const;
    static void ResetClip(const std::vector<KilnEngine::Ref<KilnEngine::Material>>& materials);

    std::vector<KilnEngine::Ref<KilnEngine::Renderer>> _renderers;
    float _lastClipX1 = -kReset;
    float _lastClipX2 = kReset;
    float _lastClipY1 = -kReset;
    float _lastClipY2 = kReset;
    KilnEngine::Ref<KilnEngine::Skeletal::SkeletonAnimation> _torvelRenderer;
    KilnEngine::Ref<KilnEngine::MeshRenderer> _meshRendererInTorvel;
    std::vector<KilnEngine::Ref<KilnEngine::Material>> _torvelMaterials;
    std::vector<KilnEngine::Ref<KilnEngine::Material>> _helpList;
    System::Action<KilnEngine::Skeletal::SkeletonAnimation&> m_OnRebuilt;
};

} // namespace LuaFramework
