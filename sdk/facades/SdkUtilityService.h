#pragma once
// Marlo.SdkUtilityService: pages, packages, vibration, packaged files, file
// copies and native dialogs of the platform's utility service, through
// provider selection over DefaultProvider. The two page openers first probe
// for the service and answer (false) at once without it.

#include "sdk/facades/ISdkService.h"
#include "sdk/facades/SdkService.h"
#include "sdk/facades/ServiceProbe.h"

#include "sdk/core/services/IUtilityService.h"

#include "kiln/base/Delegate.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace Marlo {

class SdkUtilityService : public ISdkService {
public:
    static inline std::optional<std::string> DefaultProvider;

    using Text = std::optional<std::string>;
    using OpenedCallback = System::Action<bool>;
    // (copied, path)
    using CopiedCallback = System::Action<bool, std::optional<std::string>>;
    // The button chosen; -1 on failure.
    using DialogCallback = System::Action<int>;

    bool hasService();
    void GotoURL(const Text& url, OpenedCallback callback);
    void GotoAppSettingView(OpenedCallback callback);
    void InstallApk(const Text& apkFile);
    bool IsAppInstalled(const Text& pckName);
    void Vibrate(int64_t time);
    void GetNotification();
    Text LoadAssetsString(const Text& fileName);
    std::optional<std::vector<uint8_t>> LoadAssetsByteArray(const Text& fileName);
    // A call that cannot be made answers (false, null) at once.
    void CopyFileTo(const Text& src, const Text& dst, CopiedCallback completion);
    void ShowDialog(const Text& title, const Text& content, const Text& negativeBtn, const Text& positiveBtn,
                    bool cancelable, int windowSize, DialogCallback callback);

protected:
    SdkService<Quillon::BrennSDK::Services::IUtilityService>& Service() { return m_Service; }

private:
    std::shared_ptr<Quillon::BrennSDK::Services::IUtilityService> GetProvider();
    // Probe, then open(service, listener); no service or a failure: (false) at once.
    template <class Open>
    void OpenPage(const std::string& label, const OpenedCallback& callback, Open open);

    SdkService<Quillon::BrennSDK::Services::IUtilityService> m_Service;
    ServiceProbe _hasService;
};

} // namespace Marlo
