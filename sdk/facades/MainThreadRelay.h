#pragma once
// Listeners the platform calls directly (a memory warning, an account event)
// reach Lua, which lives on the main thread. On the main thread (the native
// bridge's poll) the call runs at once; from any other thread (an in-process
// pool or HTTP thread) it is posted to the main-thread queue with its
// arguments copied, and runs in the next drain.

#include "foundation/manager/DelegateManager.h"

#include "kiln/base/Delegate.h"
#include "kiln/base/MainThread.h"

#include <tuple>
#include <utility>

namespace Marlo {

class MainThreadRelay {
public:
    template <class... A>
    static void Call(const System::Action<A...>& listener, A... args) {
        if (listener.IsNull()) return;
        if (System::Threading::MainThread::IsMainThread()) {
            listener(std::move(args)...);
            return;
        }
        DelegateManager::Add(System::Action<>([listener, copied = std::make_tuple(std::move(args)...)] {
            std::apply(listener, copied);
        }));
    }

    // The same for work of the caller's own.
    template <class F>
    static void Run(F&& work) {
        if (System::Threading::MainThread::IsMainThread()) {
            work();
            return;
        }
        DelegateManager::Add(System::Action<>(std::forward<F>(work)));
    }
};

} // namespace Marlo
