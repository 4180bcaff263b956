#include "sdk/facades/LuaPushListener.h"

#include "sdk/facades/SdkOperations.h"

#include "foundation/manager/DelegateManager.h"

#include "luart/LuaFunction.h"

#include "kiln/base/Delegate.h"

#include <utility>

namespace Marlo {

namespace {

template <class... A>
void PostCall(std::weak_ptr<LuaPushListener> listener, LuaPushListener::Function LuaPushListener::*field, A... args) {
    DelegateManager::Add(System::Action<>([listener = std::move(listener), field, args...] {
        const std::shared_ptr<LuaPushListener> self = listener.lock();
        if (!self) return;
        // A copy: the function may set its own field while it runs.
        const LuaPushListener::Function function = (*self).*field;
        if (function && function->IsAlive()) function->Invoke(args...);
    }));
}

} // namespace

// Made on the main thread (by a script): the queue the notifications post to
// exists before any platform thread posts.
LuaPushListener::LuaPushListener() { Operations::EnsureMainThreadQueue(); }

void LuaPushListener::onConnect() { PostCall(weak_from_this(), &LuaPushListener::onConnectLua); }

void LuaPushListener::onDisconnect() { PostCall(weak_from_this(), &LuaPushListener::onDisconnectLua); }

void LuaPushListener::onRespond(const std::optional<std::string>& ret) {
    PostCall(weak_from_this(), &LuaPushListener::onResponseLua, ret);
}

} // namespace Marlo
