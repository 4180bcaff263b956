/*
 * Keeps the named animation and the state's track 0 in step, remembering the name while no state
 * exists.
 */
#include "kiln/engine/skeletal/SkeletonPlayer.h"

#include <cmath>

namespace KilnEngine::Skeletal {

void SkeletonPlayer::set_AnimationName(std::string value) {
    // The same name is ignored only while track 0 still holds it; if another animation took the
    // track, setting the name again restarts it.
    if (value == m_AnimationName && m_State) {
        const auto current = m_State->GetCurrent(0);
        if (current && current->AnimationName() == value) return;
    }
    m_AnimationName = std::move(value);
    if (!m_State) return;
    if (m_AnimationName.empty())
        m_State->ClearTrack(0);
    else
        m_State->SetAnimation(0, m_AnimationName, m_Loop);
}

void SkeletonPlayer::Initialize(bool overwrite) {
    if (m_State && !overwrite) return;
    // Dropped before the data check, so overwriting without a data asset leaves the player
    // invalid.
    m_State.reset();
    if (!m_Data) return;
    m_State = std::make_unique<AnimationState>(m_Data);
    if (!m_AnimationName.empty()) m_State->SetAnimation(0, m_AnimationName, m_Loop);
}

void SkeletonPlayer::Step(float deltaTime) {
    if (m_State && std::isfinite(deltaTime)) m_State->Update(deltaTime * m_TimeScale);
}

} // namespace KilnEngine::Skeletal
