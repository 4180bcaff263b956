#include "kiln/engine/MonoBehaviour.h"

#include "kiln/engine/detail/FrameLists.h"
#include "kiln/engine/detail/RoutineScheduler.h"

namespace KilnEngine {

MonoBehaviour::~MonoBehaviour() {
    // The engine stops routines before freeing; this covers a behaviour that
    // never was attached or is freed some other way.
    detail::RoutineScheduler::StopAll(this);
    detail::FrameLists::Leave(this);
}

Coroutine MonoBehaviour::StartCoroutine(Routine routine) { return detail::RoutineScheduler::Start(this, std::move(routine)); }

void MonoBehaviour::StopCoroutine(const Coroutine& routine) {
    if (routine) detail::RoutineScheduler::Stop(this, routine.Record());
}

void MonoBehaviour::StopAllCoroutines() { detail::RoutineScheduler::StopAll(this); }

void MonoBehaviour::SetFrameHooks(uint8_t hooks) {
    m_HookMask = hooks;
    const ComponentType* type = componentType();
    if (!type) return; // applied when attached
    const uint8_t next = type->frameHooks() & hooks;
    if (next == m_FrameHooks) return;
    m_FrameHooks = next;
    if (isActiveAndEnabled() && m_Started) detail::FrameLists::Rejoin(this);
}

} // namespace KilnEngine
