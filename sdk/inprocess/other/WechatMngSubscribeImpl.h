#pragma once
// The WeChat mini-game subscription messages' place: both requests give an
// awaitable that never delivers. No facade of this system calls it.

#include "sdk/core/services/IWechatSubscribeService.h"
#include "sdk/inprocess/login/LoginFlow.h"

#include <map>

namespace Quillon::BrennSDK::Native::Server::Svimpl::Other {

class WechatMngSubscribeImpl : public Services::IWechatSubscribeService {
public:
    static constexpr const char* ClassName = "WechatMngSubscribeImpl";
    using Answer = std::optional<std::map<std::string, std::string>>;

    Login::AwaitablePtr<Answer> Subscribe(const std::optional<std::vector<std::string>>&) override { return Silent(); }
    Login::AwaitablePtr<Answer> SubscribeSystemMessage() override { return Silent(); }

private:
    static Login::AwaitablePtr<Answer> Silent() {
        return Brenn::Base::Api::Awaitable::Create<Answer>([](Login::AwaiterPtr<Answer>) {}, Brenn::Base::Api::Awaitable::AwaitableFlags::TryCaught);
    }
};

} // namespace Quillon::BrennSDK::Native::Server::Svimpl::Other
