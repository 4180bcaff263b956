#pragma once
// The customer service the facade tests install: records each call, keeps
// the pages it opened and the unread listener it was handed; `fail` makes
// every call throw.

#include "FakeServices.h"

#include "sdk/core/services/ICustomerService.h"

#include <memory>
#include <optional>
#include <vector>

namespace FacadeTests {

class FakeCustomerService : public Services::ICustomerService, public Recorded {
public:
    using Payload = std::optional<Quillon::BrennSDK::Native::Server::Svimpl::Tools::EventPayload>;
    std::vector<std::optional<Services::CustomerInfo>> shown;
    std::shared_ptr<Pending<int32_t>> unread = std::make_shared<Pending<int32_t>>();
    System::Action<int32_t> listener;
    bool showing = true;

    void ShowCustomer(const std::optional<Services::CustomerInfo>& info, const Payload& customData) override {
        Called(customData ? "ShowCustomer(data)" : "ShowCustomer");
        shown.push_back(info);
    }
    std::shared_ptr<IAwaitable<int32_t>> GetUnreadMsgCount(const std::optional<Services::CustomerInfo>&) override {
        Called("GetUnreadMsgCount");
        return unread;
    }
    bool IsWindowShowing() override {
        Called("IsWindowShowing");
        return showing;
    }
    void RegisterUnreadCountListener(const System::Action<int32_t>& l) override {
        Called("RegisterUnreadCountListener");
        listener = l;
    }
};

} // namespace FacadeTests
