#pragma once
// The WeChat mini-game share functions' place: the share menus and share
// messages do nothing, and the share-image menu's awaitable never delivers.
// No facade of this system calls it.

#include "sdk/core/services/IWechatShareService.h"
#include "sdk/inprocess/login/LoginFlow.h"

namespace Quillon::BrennSDK::Native::Server::Svimpl::Share {

class WechatMngShareImpl : public Services::IWechatShareService {
public:
    static constexpr const char* ClassName = "WechatMngShareImpl";

    void OnServiceLoad() {}
    void OnServiceStart() {}

    void ShowShareMenu(const std::optional<std::vector<std::string>>&) override {}
    void HideShareMenu(const std::optional<std::vector<std::string>>&) override {}
    void OnShareAppMessage(const std::optional<Services::ShareAppMessage>&) override {}
    void ShareAppMessage(const std::optional<Services::ShareAppMessage>&) override {}
    Login::AwaitablePtr<std::optional<std::string>> ShowShareImageMenu(const std::optional<Services::ShowShareImageMenu>&) override {
        return Brenn::Base::Api::Awaitable::Create<std::optional<std::string>>([](Login::AwaiterPtr<std::optional<std::string>>) {},
                                                                               Brenn::Base::Api::Awaitable::AwaitableFlags::TryCaught);
    }
    void OnShareTimeline(const std::optional<Services::ShareTimelineResult>&) override {}
};

} // namespace Quillon::BrennSDK::Native::Server::Svimpl::Share
