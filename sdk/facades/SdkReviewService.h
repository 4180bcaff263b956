#pragma once
// Marlo.SdkReviewService: the platform's review flow (IReviewService). The
// answer reaches the script on the main thread; a failure or a missing
// service answers false, so a script waiting on it never hangs.

#include "sdk/facades/ISdkService.h"
#include "sdk/facades/SdkService.h"

#include "sdk/core/services/IReviewService.h"

#include "kiln/base/Delegate.h"

#include <optional>
#include <string>

namespace Marlo {

class SdkReviewService : public ISdkService {
public:
    using ReviewCallback = System::Action<bool>;

    void Review(const std::optional<std::string>& provider, ReviewCallback callback);

protected:
    SdkService<Quillon::BrennSDK::Services::IReviewService>& Service() { return m_Service; }

private:
    SdkService<Quillon::BrennSDK::Services::IReviewService> m_Service;
};

} // namespace Marlo
