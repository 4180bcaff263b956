#pragma once
// The bridge's per-frame pump on the main thread: small functions that
// return true when they are done (removed after that run) or false to run
// again next frame. Each frame's pass runs them newest first; functions
// added or removed during a pass (by the pass itself or by another thread)
// take effect when the pass ends, so one added during a pass first runs next
// frame.
//
// The lists are guarded by one lock of the class, but the functions run
// without it: no thread waits for the lock while a pass runs a Lua callback,
// and a function may Add or Remove on the pump itself. A function that
// throws ends the pass (logged); the pass still merges what was added or
// removed meanwhile and ends.
//
// The pump is the scene component on "MonoSingleton<RunOnMainThread>".
// AddFromAnyThread never touches the scene off the main thread: with no live
// pump it keeps the function for the next pump the main thread makes.

#include "kiln/base/Delegate.h"
#include "sdk/bridge/platform/MonoSingleton.h"

#include <cstddef>
#include <mutex>
#include <vector>

namespace Wendal::Platform {

class RunOnMainThread : public MonoSingleton<RunOnMainThread> {
public:
    static constexpr const char* TypeName = "Wendal.Platform.RunOnMainThread";

    using PumpFunction = System::Func<bool>;

    void Add(const PumpFunction& func);
    // Removes the first occurrence.
    void Remove(const PumpFunction& func);

    // On the main thread: Instance()->Add. Elsewhere: to the live pump, or
    // kept for the next one the main thread makes.
    static void AddFromAnyThread(const PumpFunction& func);

    // Functions registered, those waiting to be merged not counted. Main
    // thread only: a pass walks the list without the lock.
    size_t Count() const;
    bool IsConsuming() const;

    void Awake() override;
    void Update() override;
    void OnDestroy() override;

    // Forgets the instance and the functions kept for the next pump.
    static void ResetForTests();

private:
    void AddLocked(const PumpFunction& func);
    void Pass();

    static std::mutex s_Lock; // the class's lock: guards every list and s_Live
    static RunOnMainThread* s_Live;
    static std::vector<PumpFunction> s_Pending;

    std::vector<PumpFunction> _addList;
    std::vector<PumpFunction> _removeList;
    std::vector<PumpFunction> _updateFuncList;
    bool _isConsuming = false;
};

} // namespace Wendal::Platform
