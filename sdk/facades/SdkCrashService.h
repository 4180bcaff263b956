#pragma once
// Marlo.SdkCrashService: crash-report logs, keys and identity over the
// ICrashService of the provider DefaultProvider names.

#include "sdk/facades/ISdkService.h"
#include "sdk/facades/TrackerService.h"

#include "sdk/core/services/ICrashService.h"

#include <optional>
#include <string>

namespace Marlo {

class SdkCrashService : public ISdkService {
public:
    using Text = std::optional<std::string>;
    static inline Text DefaultProvider;

    bool hasService() { return m_Service.Has(); }
    void Log(const Text& message);
    // The message goes as the report's stack text.
    void LogException(const Text& message);
    void SetCustomKey(const Text& key, const Text& value);
    void AddStackCustomKey(const Text& key, const Text& value);
    void SetUserId(const Text& id);
    void SetAppVersion(const Text& appVersion);

private:
    TrackerService<Quillon::BrennSDK::Services::ICrashService> m_Service{nullptr, &DefaultProvider};
};

} // namespace Marlo
