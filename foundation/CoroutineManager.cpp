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
    if (!host) return {};
    return host->StartCoroutine(std::move(routine));
}

void CoroutineManager::StopCoroutine(const Coroutine& handle) {
    Ref<CoroutineBehavor> host = GetBehavior();
    if (host) host->StopCoroutine(handle);
}

void CoroutineManager::DelayCall(System::Action<std::any> action, float delay, std::any o) {
    StartCoroutine(_DelayCall(std::move(action), std::move(o), delay));
}

Routine CoroutineManager::_DelayCall(System::Action<std::any> callback, std::any o, float delay) {
    co_await KilnEngine::WaitForSeconds{delay};
    if (callback) callback(o);
}

void CoroutineManager::ResetForTests() {
    _behavior = nullptr;
}
