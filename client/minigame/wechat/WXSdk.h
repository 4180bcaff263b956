#pragma once
// Sdk.Wechat.WXSdk: the WeChat mini-game host behind one static facade. On
// the Android build (no host installed) every operation gives its fixed
// default and nothing reaches a host. A mini-game target installs its host
// with SetHost (not for scripts); then each operation asks the host by its
// own name (HostLink) and the host's events reach the fields and callbacks:
//
//   "show"        clears _miniGameHidden, calls OnMiniGameShowHandler
//   "hide"        sets _miniGameHidden
//   "touchEnd"    the OnTouchEnd callback
//   "lowMemory"   OnLowMemoryWarning
//   "keyUp"       (text, text) to OnKeyUpHandler
//   "networkType" (text) into _cacheNetworkType
//   "pageEvent"   (openlink, event name, flag) to RegisterPageEvent's callback
//   "videoPlay", "videoEnded", "videoError" (id): the video's (WXVedio)
//   "gameClubTap" (id): the game-club button's OnTab callback
//
// Init answers a list (platform code, device OS text, video support code).
// The state is static and lives for the run; scripts see only the public
// members their registration names. Main thread only.

#include "client/minigame/HostLink.h"

#include "foundation/helper/EWebGLOperatingSystem.h"

#include "kiln/base/Delegate.h"
#include "kiln/engine/Ref.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace KilnEngine {
class Texture2D;
}
namespace Marlo {
class SdkDictionaryString;
}

namespace Sdk::Wechat {

class WxLanuchInfo;
class WXGameClubButton;

class WXSdk {
public:
    using Text = std::optional<std::string>;
    using Query = std::shared_ptr<Marlo::SdkDictionaryString>;

    WXSdk() = default;

    static inline int8_t _videoPlayerSupportCode = -1;
    static inline EWebGLOperatingSystem _systemPlatform = EWebGLOperatingSystem::Unknow;
    static inline Text _deviceOs;
    static inline Text OpenId;
    static inline Text UnionId;
    static inline System::Action<> OnMiniGameShowHandler;
    static constexpr const char* BASIC_SDK_VER_SUPPORT_FROM = "2.30.0";
    static inline System::Action<> OnLowMemoryWarning;
    static inline System::Action<Text, Text> OnKeyUpHandler;
    static inline Text _cacheNetworkType;
    static inline int32_t _lastPreferredFrameRate = 30;
    static inline bool _miniGameHidden = false;

    // The host (null: none, the Android build).
    static void SetHost(std::shared_ptr<IMiniGameHost> host);
    static HostLink& Link();
    // Back to the initial state, without a host.
    static void ResetForTests();

    static void Init();
    static void OnTouchEnd(System::Action<> callback);
    static void OffTouchEnd();
    static std::string GetLaunchQueryInfo();
    static std::shared_ptr<WxLanuchInfo> GetLaunchInfo();
    static Text GetRawOperatingSystem();
    static void GetNetworkTypeAsync();
    static std::string GetNetworkType();
    static Text GetDeviceOS();
    static std::string GetDeviceType();
    static void JudgeDevicePerformance(System::Action<double> callback);
    static std::string GetWechatVersion();
    static bool IsWechatVersionGreaterOrEqual(const std::string& minSupportVersion);
    static bool IsSdkVersionGreaterOrEqual(const std::string& minSupportVersion);
    static EWebGLOperatingSystem GetOperationSystem();
    static bool IsDXT5Platform();
    static bool IsSupportVideoPlayer();
    static void RestartProgram();
    static void ClearCacheAndRestart();
    static void TriggerGC();
    static void SetTargetFrameRate(int32_t frameRate);
    static void SetDevicePixelRatio(float factor);
    static Text SaveTexture(const KilnEngine::Ref<KilnEngine::Texture2D>& texture, const std::string& fileName,
                            bool isOverride);
    static Text SaveFile(const std::string& fileName, const std::vector<uint8_t>& data, bool isOverride);
    static Text SaveFile(const std::string& fileName, const std::string& content, bool isOverride);
    static void SaveFileAsync(const std::string& fileName, const std::vector<uint8_t>& data, bool isOverride,
                              System::Action<std::string> callback);
    static void OpenPage(const std::string& path, System::Action<bool> resultCallback);
    static std::shared_ptr<WXGameClubButton> CreateGameClubButton(const std::string& json);
    static void GetGameClubData(const std::string& json, System::Action<bool, Text> resultCallback);
    static void RequirePrivacyAuthorize(System::Action<bool> callback);
    static void CheckIsAddedToMyMiniProgram(System::Action<bool, Text> callback);
    static void ShowPage(const std::string& openlink, const Query& query, System::Action<int32_t, Text> callback);
    static void LoadPage(const std::string& openlink, const Query& query, System::Action<int32_t, Text> callback);
    static void RegisterPageEvent(const std::string& openlink, const std::string& eventName,
                                  System::Action<bool> callback);
    static void RemovePageEvent(const std::string& openlink, const std::string& eventName);
    static void DestroyPage(const std::string& openlink);

private:
    static void OnHostEvent(const std::string& name, const HostArgs& args);

    static inline System::Action<> s_TouchEnd;
    static inline std::map<std::pair<std::string, std::string>, System::Action<bool>> s_PageEvents;
};

} // namespace Sdk::Wechat
