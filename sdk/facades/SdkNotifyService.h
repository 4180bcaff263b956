#pragma once
// Marlo.SdkNotifyService: one observation of the platform's notifications
// per facade object. Each notification reaches the script's callback on the
// main thread as (name, sender, extra as indented JSON text, "" for none).
// A new Observe ends the previous observation first; ending it may throw
// to the caller (the platform's own refusal), every other failure only
// reaches the catch log.

#include "sdk/facades/ISdkService.h"
#include "sdk/facades/SdkService.h"
#include "sdk/facades/ServiceProbe.h"

#include "sdk/core/services/INotifyService.h"

#include "kiln/base/Delegate.h"

#include <memory>
#include <optional>
#include <string>

namespace Marlo {

class SdkNotifyService : public ISdkService {
public:
    static inline std::optional<std::string> DefaultProvider;

    using Text = std::optional<std::string>;
    using NotifyCallback = System::Action<Text, Text, Text>;

    bool hasService();
    void Observe(NotifyCallback callback);
    void Remove();

    // The current observation's identifier; "" for none.
    const std::string& Id() const noexcept { return m_Id; }

protected:
    SdkService<Quillon::BrennSDK::Services::INotifyService>& Service() { return m_Service; }

private:
    std::shared_ptr<Quillon::BrennSDK::Services::INotifyService> GetProvider();

    std::string m_Id;
    SdkService<Quillon::BrennSDK::Services::INotifyService> m_Service;
    ServiceProbe _hasService;
};

} // namespace Marlo
