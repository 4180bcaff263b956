#pragma once
// UC.Replay.SpineReplay: plays a skeletal animation by a short name and
// replays the particle effects configured for that animation, stopping those
// of the animation it replaces. The name maps are built on first need after
// each change of the table.

#include "kiln/engine/MonoBehaviour.h"
#include "kiln/engine/Ref.h"
#include "kiln/engine/SceneObject.h"
#include "kiln/engine/effects/ParticleSystem.h"
#include "kiln/engine/skeletal/SkeletonAnimation.h"

#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace UC::Replay {

class SpineReplay : public KilnEngine::MonoBehaviour {
public:
    static constexpr const char* TypeName = "UC.Replay.SpineReplay";

    // One row of the replay table.
    class Config {
    public:
        std::string MainName;
        std::string AnimName;
        std::vector<KilnEngine::Ref<KilnEngine::SceneObject>> Effects;

        // The particle systems of Effects (objects without one dropped), built on first need.
        const std::vector<KilnEngine::Ref<KilnEngine::ParticleSystem>>& PsEffects();
        // Each: activate, stop with children, play with children.
        void Replay();
        // Each: stop with children, deactivate.
        void Stop();

    private:
        std::optional<std::vector<KilnEngine::Ref<KilnEngine::ParticleSystem>>> m_PsEffects;
    };
    using ConfigPtr = std::shared_ptr<Config>;

    const std::vector<ConfigPtr>& Configs() const noexcept { return m_Configs; }
    void set_Configs(std::vector<ConfigPtr> value);
    KilnEngine::Ref<KilnEngine::Skeletal::SkeletonAnimation> SkeletonAnim();

    // False (empty, false) without a current animation.
    bool TryGetCurrentAnimName(std::string& animName, bool& loop);
    bool TryReplay(const std::string& animName, bool loop, int trackIndex, float& duration);
    bool Play(const std::string& mainName, bool loop, int trackIndex, float& duration);
    void StopEffects(const std::string& animName);

    void OnEnable() override;

private:
    void BuildMaps();
    ConfigPtr ByMainName(const std::string& name);
    ConfigPtr ByAnimName(const std::string& name);

    std::vector<ConfigPtr> m_Configs;
    std::unordered_map<std::string, ConfigPtr> m_MainNameToConf;
    std::unordered_map<std::string, ConfigPtr> m_AnimNameToEffectConf;
    bool m_MapsBuilt = false;
    KilnEngine::Ref<KilnEngine::Skeletal::SkeletonAnimation> m_SkeletonAnim;
    ConfigPtr _currPlayConfig;
};

} // namespace UC::Replay
