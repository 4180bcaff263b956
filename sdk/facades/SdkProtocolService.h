#pragma once
// Marlo.SdkProtocolService: the consent pages of the platform's protocol
// service, through provider selection over DefaultProvider. Every operation
// probes first: without the service the home page and open bidding answer
// as accepted, (0, 0, true, 2), at once; the personalised-content page
// answers (false, 0, -1, -1), no consent; the other pages do nothing.

#include "sdk/facades/ISdkService.h"
#include "sdk/facades/SdkService.h"
#include "sdk/facades/ServiceProbe.h"

#include "sdk/core/services/IProtocolService.h"

#include "kiln/base/Delegate.h"

#include <optional>
#include <string>

namespace Marlo {

class SdkProtocolService : public ISdkService {
public:
    static constexpr int kAcceptedVersionFlag = 2;

    static inline std::optional<std::string> DefaultProvider;

    // (code, subCode, isAccept, versionFlag)
    using PageCallback = System::Action<int, int, bool, int>;
    // (isAccept, versionFlag, code, subCode)
    using PersonalizedCallback = System::Action<bool, int, int, int>;

    bool hasService();
    void ShowHomePage(PageCallback callback);
    void ShowOpenBidding(PageCallback callback);
    void ShowPersonalized(PersonalizedCallback callback);
    void ShowPrivacyPolicy();
    void ShowUserAgreement();
    void ShowThirdPartyCheckList();
    void ShowPersonalCheckList();
    // Starts the platform's age confirmation; its answer is not awaited.
    void ShowAgeConfirm(int age);

protected:
    SdkService<Quillon::BrennSDK::Services::IProtocolService>& Service() { return m_Service; }

private:
    std::shared_ptr<Quillon::BrennSDK::Services::IProtocolService> GetProvider();
    template <class Show>
    void ShowPage(const char* label, PageCallback callback, Show show);

    SdkService<Quillon::BrennSDK::Services::IProtocolService> m_Service;
    ServiceProbe _hasService;
};

} // namespace Marlo
