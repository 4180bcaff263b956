/*
 * Runs routines on one shared host component, fetched through GetBehavior on every start or stop.
 * DelayCall wraps its action in a small waiting routine and starts it the same way, so delayed
 * calls end with the host too.
 */
#include "foundation/CoroutineManager.h"

#include "foundation/manager/ManagerBuilder.h"
#include "kiln/base/MainThread.h"
#include "kiln/engine/YieldInstructions.h"

using KilnEngine::Coroutine;
using KilnEngine::Ref;
using KilnEngine::Routine;

Ref<CoroutineBehavor> CoroutineManager::GetBehavior() {
    KILN_ASSERT_MAIN_THREAD();
    if (!_behavior) _behavior = ManagerBuilder::ManagerGo()->AddComponent<CoroutineBehavor>();
    return _behavior;
}

Coroutine CoroutineManager::StartCoroutine(Routine routine) {
    Ref<CoroutineBehavor> host = GetBehavior();
    // Without a host the routine is dropped and the caller gets an empty handle.
    if (!host) return {};
    return host->StartCoroutine(std::move(routine));
}

// Goes through GetBehavior as well, so stopping can create the host.
void CoroutineManager::StopCoroutine(const Coroutine& handle) {
    Ref<CoroutineBehavor> host = GetBehavior();
    if (host) host->StopCoroutine(handle);
}

void CoroutineManager::DelayCall(System::Action<std::any> action, float delay, std::any o) {
    StartCoroutine(_DelayCall(std::move(action), std::move(o), delay));
}

namespace {
// A lambda, not a function: clang 14 can't build static or free coroutines
// with its function type check (-fsanitize=function) and coverage on.
constexpr auto kDelayedCall = [](System::Action<std::any> callback, std::any o, float delay) -> Routine {
    // The parameters live in the coroutine frame, so they outlast this wait.
    co_await KilnEngine::WaitForSeconds{delay};
    if (callback) callback(o);
};
} // namespace

Routine CoroutineManager::_DelayCall(System::Action<std::any> callback, std::any o, float delay) {
    return kDelayedCall(std::move(callback), std::move(o), delay);
}

// Drops only the reference; the component itself isn't destroyed here.
void CoroutineManager::ResetForTests() {
    _behavior = nullptr;
}
