#pragma once
// Marlo.SdkDeviceService: the device facts and actions of the platform's
// device service (IDeviceService), through provider selection over
// DefaultProvider. Value operations answer the failure value of their row
// after the catch log; callback operations answer through the main-thread
// queue. The memory-warning listener is called on the main thread: at once
// when the platform raises it there, posted otherwise.

#include "sdk/facades/ISdkService.h"
#include "sdk/facades/SdkService.h"

#include "sdk/core/services/IDeviceService.h"

#include "kiln/base/Delegate.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Marlo {

class SdkDeviceService : public ISdkService {
public:
    static constexpr const char* kUnknownDeviceType = "unknow";

    static inline std::optional<std::string> DefaultProvider;

    using Text = std::optional<std::string>;
    using Permissions = std::optional<std::vector<std::string>>;
    // (code, subCode, granted)
    using PermissionCallback = System::Action<int, int, bool>;
    // (muted, code, subCode)
    using MutedCallback = System::Action<bool, int, int>;
    // (code, subCode, status)
    using AuthorizeCallback = System::Action<int, int, int>;
    using GrantedCallback = System::Action<bool>;
    // A null identifier arrives as "".
    using IdCallback = System::Action<std::string>;

    Text GetDeviceId();
    std::string GetDeviceType();
    Text GetDeviceOS();
    Text GetOSVersion();
    Text GetNetworkType();
    Text GetNetworkCode();
    Text GetDeviceLanguage();
    Text GetDeviceLanguageCode();
    Text GetDeviceCountryCode();
    Text GetIpAddress();
    Text PasteClipboard();
    Text GetPackageResourcePath();
    Text GetVirtualRetailId();
    Text GetMacAddress();
    Text GetClientVersionCode();
    Text GetAndroidId();
    Text GetIMEI();
    Text GetIMSI();
    Text GetTimeZone();
    Text GetIDFA();
    Text GetIDFV();
    float GetPower();
    float GetDeviceVolume();
    int64_t GetTotalMemory();
    int GetTrackingAuthorizationStatus();
    int IsEmulator();
    int IsAndroidOnPC();
    bool IsStorageEnough(int size);
    bool IsPermissionGranted(const Permissions& permissions);
    bool IsGDPRPermissionRequired();
    bool IsChineseMainland();
    bool IsNotchScreen();
    bool IsPillScreen();
    bool IsRoot();
    bool IsSupportGoogleServices();

    void GetCurrentMemory(int& uniqueMemory, int& totalMemory);
    void GetSafeRectArea(int& bottom, int& left, int& right, int& top);
    void Exit();
    void RelaunchApplication();
    void HideBar();
    void SaveImageToPhoto(const Text& path);
    void CopyClipboard(const Text& data);
    void SetMemoryWarningMonitor(System::Action<> warningMonitor);

    void CheckiOSPermissionGranted(const Text& type, PermissionCallback callback);
    void IsMuted(MutedCallback callback);
    void ShowAuthorizeIDFAView(AuthorizeCallback callback);
    void RequestPermission(const Permissions& permissions, GrantedCallback callback);
    void GetOAID(IdCallback callback);
    void GetAAID(IdCallback callback);

protected:
    SdkService<Quillon::BrennSDK::Services::IDeviceService>& Service() { return m_Service; }

private:
    std::shared_ptr<Quillon::BrennSDK::Services::IDeviceService> GetProvider();

    SdkService<Quillon::BrennSDK::Services::IDeviceService> m_Service;
};

} // namespace Marlo
