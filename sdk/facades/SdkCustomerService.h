#pragma once
// Marlo.SdkCustomerService: the platform's customer-service page, its unread
// message count and window state (ICustomerService of the provider
// DefaultProvider names). The launcher's help-centre button opens the page
// through ShowFAQ. The person record goes as a copy taken at the call; the
// unread-count listener runs on the main thread whichever thread the
// platform calls it from.

#include "sdk/facades/ISdkService.h"
#include "sdk/facades/SdkService.h"
#include "sdk/facades/ServiceProbe.h"

#include "sdk/core/records/CustomerInfo.h"
#include "sdk/core/services/ICustomerService.h"

#include "kiln/base/Delegate.h"

#include <memory>
#include <optional>
#include <string>

namespace Marlo {

class SdkCustomerService : public ISdkService {
public:
    using Info = std::shared_ptr<Quillon::BrennSDK::Services::CustomerInfo>;
    // (code, subCode, count).
    using CountCallback = System::Action<int, int, int>;
    using CountListener = System::Action<int>;

    static inline std::optional<std::string> DefaultProvider;

    // Asks the provider selection itself, so the service it finds is the one
    // the operations use.
    bool hasService();
    // Absent: no callback.
    void GetUnreadMsgCount(const Info& info, CountCallback callback);
    bool IsWindowShowing();
    void ShowFAQ(const Info& info);
    void RegisterUnreadCountListener(CountListener listener);

protected:
    SdkService<Quillon::BrennSDK::Services::ICustomerService>& Service() { return m_Service; }

private:
    std::shared_ptr<Quillon::BrennSDK::Services::ICustomerService> Provider();

    SdkService<Quillon::BrennSDK::Services::ICustomerService> m_Service;
    ServiceProbe _hasService;
};

} // namespace Marlo
