#pragma once
// Marlo.SdkTranslateService: a text translated between two languages by the
// platform's translation service, answered on the main thread (null when the
// service failed). Without the service, or for an empty text, the script
// gets its own text back at once.

#include "sdk/facades/ISdkService.h"
#include "sdk/facades/SdkService.h"
#include "sdk/facades/ServiceProbe.h"

#include "sdk/core/services/ITranslateService.h"

#include "kiln/base/Delegate.h"

#include <optional>
#include <string>

namespace Marlo {

class SdkTranslateService : public ISdkService {
public:
    static inline std::optional<std::string> DefaultProvider;

    using Text = std::optional<std::string>;
    using TranslatedCallback = System::Action<Text>;

    bool hasService();
    void TranslateContent(const Text& content, const Text& from, const Text& to, TranslatedCallback callback);

protected:
    SdkService<Quillon::BrennSDK::Services::ITranslateService>& Service() { return m_Service; }

private:
    SdkService<Quillon::BrennSDK::Services::ITranslateService> m_Service;
    ServiceProbe _hasService;
};

} // namespace Marlo
