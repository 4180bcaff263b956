/*
 * Keeps a list of functions and runs it once per frame from Update, dropping those that return
 * true. Add and Remove change the list directly between passes; during a pass they write to side
 * lists, which Pass merges at its end. AddFromAnyThread picks the route by thread, and Awake takes
 * over the functions that were kept while no pump was live.
 */
#include "sdk/bridge/platform/RunOnMainThread.h"

#include "kiln/base/MainThread.h"
#include "kiln/engine/Debug.h"

#include <algorithm>
#include <exception>

namespace Wendal::Platform {

std::mutex RunOnMainThread::s_Lock;
RunOnMainThread* RunOnMainThread::s_Live = nullptr;
std::vector<RunOnMainThread::PumpFunction> RunOnMainThread::s_Pending;

namespace {

void RemoveFirst(std::vector<RunOnMainThread::PumpFunction>& list, const RunOnMainThread::PumpFunction& func) {
    auto found = std::find(list.begin(), list.end(), func);
    if (found != list.end()) list.erase(found);
}

bool OnMainThread() {
    using System::Threading::MainThread;
    // Until a main thread has been recorded, every thread counts as the main one.
    return !MainThread::IsSet() || MainThread::IsMainThread();
}

} // namespace

// The caller holds s_Lock. During a pass the function goes to _addList, because a push_back could
// reallocate the vector that Pass is reading without the lock.
void RunOnMainThread::AddLocked(const PumpFunction& func) {
    (_isConsuming ? _addList : _updateFuncList).push_back(func);
}

void RunOnMainThread::Add(const PumpFunction& func) {
    std::lock_guard<std::mutex> guard(s_Lock);
    AddLocked(func);
}

void RunOnMainThread::Remove(const PumpFunction& func) {
    std::lock_guard<std::mutex> guard(s_Lock);
    if (_isConsuming) {
        _removeList.push_back(func);
    } else {
        RemoveFirst(_updateFuncList, func);
    }
}

void RunOnMainThread::AddFromAnyThread(const PumpFunction& func) {
    // Handled before s_Lock is taken: Add locks it itself, and std::mutex is not recursive.
    if (OnMainThread()) {
        Instance()->Add(func);
        return;
    }
    std::lock_guard<std::mutex> guard(s_Lock);
    if (s_Live != nullptr) {
        s_Live->AddLocked(func);
    } else {
        s_Pending.push_back(func);
    }
}

size_t RunOnMainThread::Count() const {
    std::lock_guard<std::mutex> guard(s_Lock);
    return _updateFuncList.size();
}

bool RunOnMainThread::IsConsuming() const {
    std::lock_guard<std::mutex> guard(s_Lock);
    return _isConsuming;
}

void RunOnMainThread::Awake() {
    MonoSingleton<RunOnMainThread>::Awake();
    // A duplicate must not become s_Live or take the pending functions.
    if (IsDuplicate()) return;
    std::lock_guard<std::mutex> guard(s_Lock);
    s_Live = this;
    for (const PumpFunction& func : s_Pending) _updateFuncList.push_back(func);
    s_Pending.clear();
}

void RunOnMainThread::OnDestroy() {
    std::lock_guard<std::mutex> guard(s_Lock);
    if (s_Live == this) s_Live = nullptr;
}

void RunOnMainThread::Update() { Pass(); }

void RunOnMainThread::Pass() {
    {
        std::lock_guard<std::mutex> guard(s_Lock);
        _isConsuming = true;
    }
    // While _isConsuming is set nobody else touches _updateFuncList, so the
    // pass walks it without the lock.
    std::exception_ptr failure;
    try {
        // Walking backwards lets a finished entry be erased without skipping another. With
        // distinct functions [a, b, c], if b finishes at index 1, c moves down to 1 and the walk
        // goes on with a at 0.
        for (size_t i = _updateFuncList.size(); i-- > 0;) {
            // A copy, because the erase would shift or destroy the element a reference points to.
            PumpFunction func = _updateFuncList[i];
            if (func()) RemoveFirst(_updateFuncList, func);
        }
    } catch (...) {
        // Held until after the merge; otherwise _isConsuming would stay set and later additions
        // would wait in _addList. The function that threw stays registered.
        failure = std::current_exception();
    }
    {
        std::lock_guard<std::mutex> guard(s_Lock);
        // Additions go first, so a removal made during the same pass can find a function added in
        // it.
        for (const PumpFunction& func : _addList) _updateFuncList.push_back(func);
        _addList.clear();
        for (const PumpFunction& func : _removeList) RemoveFirst(_updateFuncList, func);
        _removeList.clear();
        _isConsuming = false;
    }
    if (failure) KilnEngine::Debug::LogException(failure);
}

void RunOnMainThread::ResetForTests() {
    {
        std::lock_guard<std::mutex> guard(s_Lock);
        s_Live = nullptr;
        s_Pending.clear();
    }
    MonoSingleton<RunOnMainThread>::ResetForTests();
}

} // namespace Wendal::Platform
