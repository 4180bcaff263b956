#pragma once
// CoroutineManager: the global host for routines that run across frames and
// for delayed calls. The routines run on one CoroutineBehavor component on
// the persistent "Manager" object (made on first use, again when it was
// destroyed); they stop when that host is destroyed. Main thread only.

#include "kiln/base/Delegate.h"
#include "kiln/engine/MonoBehaviour.h"
#include "kiln/engine/Ref.h"
#include "kiln/engine/Routine.h"

#include <any>

// The host component; it has nothing of its own.
class CoroutineBehavor : public KilnEngine::MonoBehaviour {
public:
    static constexpr const char* TypeName = "CoroutineBehavor";
};

class CoroutineManager {
public:
    // Runs the routine on the host (its first segment before this returns).
    static KilnEngine::Coroutine StartCoroutine(KilnEngine::Routine routine);
    static void StopCoroutine(const KilnEngine::Coroutine& handle);
    // Calls action(o) after `delay` seconds of scaled game time: never in
    // this frame, and not while the time scale is 0. A null action is never
    // called. It can't be cancelled.
    static void DelayCall(System::Action<std::any> action, float delay, std::any o = {});

    // Forgets the host (tests).
    static void ResetForTests();

private:
    static KilnEngine::Ref<CoroutineBehavor> GetBehavior();
    static KilnEngine::Routine _DelayCall(System::Action<std::any> callback, std::any o, float delay);

    static inline KilnEngine::Ref<CoroutineBehavor> _behavior;
};
