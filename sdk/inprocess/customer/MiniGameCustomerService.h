#pragma once
// The mini-game hosts' customer-service page's place, shared by the WeChat
// and Douyin services: showing does nothing, nothing is unread, no window
// shows, listeners are ignored.

#include "sdk/core/services/ICustomerService.h"
#include "sdk/inprocess/login/LoginFlow.h"

namespace Quillon::BrennSDK::Native::Server::Svimpl::Customer {

class MiniGameCustomerService : public Services::ICustomerService {
public:
    void ShowCustomer(const std::optional<Services::CustomerInfo>&, const std::optional<Tools::EventPayload>&) override {}
    Login::AwaitablePtr<int32_t> GetUnreadMsgCount(const std::optional<Services::CustomerInfo>&) override {
        return Brenn::Base::Api::Awaitable::Create<int32_t>([](Login::AwaiterPtr<int32_t> awaiter) { awaiter->OnSuccess(0); },
                                                            Brenn::Base::Api::Awaitable::AwaitableFlags::TryCaught);
    }
    bool IsWindowShowing() override { return false; }
    void RegisterUnreadCountListener(const System::Action<int32_t>&) override {}
};

} // namespace Quillon::BrennSDK::Native::Server::Svimpl::Customer
