#pragma once
// FrameHookSet<T>: components stepped once per frame only while they have
// something to do (sounding audio, live particles). Members join with
// Enlist and leave when `Busy` says they are done; the update hook exists
// only while the set has members, so idle components cost nothing. An
// engine reset frees the members and drops the hook: both are noticed at
// the next Enlist.

#include "kiln/engine/PlayerLoop.h"
#include "kiln/engine/Ref.h"

#include <vector>

namespace KilnEngine::detail {

template <class T>
class FrameHookSet {
public:
    // `step` advances one member; `busy` says whether it stays.
    FrameHookSet(void (*step)(T&), bool (*busy)(const T&)) : m_Step(step), m_Busy(busy) {}

    void Enlist(T* member, void (*pump)()) {
        std::erase_if(m_Members, [](const Ref<T>& m) { return !m.IsAlive(); });
        if (m_Members.empty()) {
            if (m_Hook != 0) PlayerLoop::RemoveHook(m_Hook);
            m_Hook = PlayerLoop::AddUpdateHook(pump);
        }
        for (const auto& m : m_Members)
            if (m.TryGet() == member) return;
        m_Members.emplace_back(member);
    }

    // The hook's body: members enlisted meanwhile wait for the next frame.
    void Pump() {
        const size_t count = m_Members.size();
        for (size_t i = 0; i < count && i < m_Members.size(); ++i) {
            const Ref<T> member = m_Members[i];
            if (T* m = member.TryGet()) m_Step(*m);
        }
        std::erase_if(m_Members, [this](const Ref<T>& m) { return !m.IsAlive() || !m_Busy(*m.TryGet()); });
        if (m_Members.empty() && m_Hook != 0) {
            PlayerLoop::RemoveHook(m_Hook);
            m_Hook = 0;
        }
    }

    size_t size() const noexcept { return m_Members.size(); }

private:
    std::vector<Ref<T>> m_Members;
    PlayerLoop::HookId m_Hook = 0;
    void (*m_Step)(T&);
    bool (*m_Busy)(const T&);
};

} // namespace KilnEngine::detail
