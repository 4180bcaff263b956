#pragma once
// Marlo.LuaPushListener: the push listener a script builds and registers.
// The platform may notify from any thread; each notification posts one
// action to the main-thread queue, which calls the script's function as the
// field holds it when the action runs (a function set after the post still
// hears it). Each posted response carries its own text, so two responses
// before a drain both arrive, in order. An error in the script's function
// ends that drain, as any failing queued action does.
//
// The listener lets go of its functions only when it is reclaimed; it must
// be shared-owned (a notification for a listener already gone is dropped).

#include "sdk/core/services/IPushListener.h"

#include <memory>
#include <optional>
#include <string>

namespace LuaInterface {
class LuaFunction;
}

namespace Marlo {

class LuaPushListener : public Quillon::BrennSDK::Services::IPushListener,
                        public std::enable_shared_from_this<LuaPushListener> {
public:
    using Function = std::shared_ptr<LuaInterface::LuaFunction>;

    Function onConnectLua;
    Function onDisconnectLua;
    Function onResponseLua;

    LuaPushListener();

    void onConnect() override;
    void onDisconnect() override;
    void onRespond(const std::optional<std::string>& ret) override;
};

} // namespace Marlo
