/*
 * Forwards customer-service calls to the provider chosen for DefaultProvider. Each public
 * operation asks hasService first and returns quietly when it says no, then reaches the platform
 * through Provider, which repeats the same selection.
 */
#include "sdk/facades/SdkCustomerService.h"

#include "sdk/facades/MainThreadRelay.h"
#include "sdk/facades/SdkOperations.h"

#include <tuple>
#include <utility>

namespace Marlo {

using Quillon::BrennSDK::Services::CustomerInfo;
using Quillon::BrennSDK::Services::ICustomerService;

namespace {

// A null record stays null; otherwise the value is copied, so later edits to the caller's shared
// object do not reach the call.
std::optional<CustomerInfo> Copy(const SdkCustomerService::Info& info) {
    return info ? std::optional<CustomerInfo>(*info) : std::nullopt;
}

} // namespace

std::shared_ptr<ICustomerService> SdkCustomerService::Provider() {
    return Operations::Require(SelectProvider(m_Service, DefaultProvider), ICustomerService::InterfaceName);
}

bool SdkCustomerService::hasService() {
    return _hasService.Has([this] { return SelectProvider(m_Service, DefaultProvider) != nullptr; });
}

void SdkCustomerService::GetUnreadMsgCount(const Info& info, CountCallback callback) {
    if (!hasService()) return;
    // CodesAt::First puts code and subCode ahead of the count, as CountCallback expects. The
    // record is copied while the lambda is built, before Run is entered.
    AsyncCall<CodesAt::First, int32_t, CountCallback, std::tuple<int>>{
        .Label = "SdkCustomerService.GetUnreadMsgCount",
        .Done = std::move(callback),
        .Neutral = std::tuple<int>(0),
        .Convert = [](const int32_t& count) { return std::optional<std::tuple<int>>(count); }}
        .Run([&, copy = Copy(info)] { return Provider()->GetUnreadMsgCount(copy); });
}

bool SdkCustomerService::IsWindowShowing() {
    if (!hasService()) return false;
    return Operations::Sync("SdkCustomerService.IsWindowShowing", false, [&] { return Provider()->IsWindowShowing(); });
}

void SdkCustomerService::ShowFAQ(const Info& info) {
    if (!hasService()) return;
    Operations::SyncVoid("SdkCustomerService.ShowFAQ", [&] { Provider()->ShowCustomer(Copy(info), std::nullopt); });
}

void SdkCustomerService::RegisterUnreadCountListener(CountListener listener) {
    if (!hasService()) return;
    Operations::SyncVoid("SdkCustomerService.RegisterUnreadCountListener", [&] {
        // The wrapper holds the listener by value because the platform keeps calling it after this
        // method has returned.
        Provider()->RegisterUnreadCountListener(
            System::Action<int32_t>([listener](int32_t count) { MainThreadRelay::Call(listener, static_cast<int>(count)); }));
    });
}

} // namespace Marlo
