#pragma once
// Marlo.SdkAdManagerService: single ad instances of the platform's ad
// manager (IAdManagerService): create one for a placement, load it with a
// time-out, show it, ask its status, destroy it. Every operation names its
// provider (null or "" the default one).

#include "sdk/facades/ISdkService.h"
#include "sdk/facades/SdkService.h"

#include "sdk/core/services/IAdManagerService.h"

#include "kiln/base/Delegate.h"

#include <memory>
#include <optional>
#include <string>

namespace Marlo {

class SdkAdManagerService : public ISdkService {
public:
    using Text = std::optional<std::string>;
    // (code, subCode, flag, result code, message)
    using LoadCallback = System::Action<int, int, bool, int, Text>;
    using CodesCallback = System::Action<int, int>;

    Text Create(const Text& provider, const Text& placementId);
    void Destroy(const Text& provider, const Text& reference);
    bool GetStatus(const Text& provider, const Text& reference);
    void Load(const Text& provider, const Text& reference, int timeout, LoadCallback callback);
    void Show(const Text& provider, const Text& reference, CodesCallback callback);

protected:
    SdkService<Quillon::BrennSDK::Services::IAdManagerService>& Service() { return m_Service; }

private:
    std::shared_ptr<Quillon::BrennSDK::Services::IAdManagerService> Platform(const Text& provider);

    SdkService<Quillon::BrennSDK::Services::IAdManagerService> m_Service;
};

} // namespace Marlo
