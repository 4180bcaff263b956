#pragma once
// Sdk.DouYin.DYSdk: the Douyin mini-game host behind one static facade. On
// the Android build (no host installed) every operation gives its fixed
// default and nothing reaches a host; Init and IsSupportSideBar call back at
// once. A mini-game target installs its host with SetHost (not for
// scripts); then each operation asks the host by its own name (HostLink)
// and the host's events reach the fields and callbacks:
//
//   "show"             (params, launch from, location): the onShow* texts,
//                      clears _miniGameHidden, raises OnMiniGameShowHandler
//   "hide"             sets _miniGameHidden
//   "touchEnd"         the OnTouchEnd handler
//   "networkType"      (text) into _cacheNetworkType
//   "feedStatusChange" (text) to OnFeedStatusChange's callback
//   "shareAppMessage"  (channel, from): OnShareAppMessage's provider makes
//                      the share's content, handed back as
//                      "OnShareAppMessage.Content"
//   "audioCanPlay", "audioStop", "audioError"
//                      the host audio's events, to its DYAudioPlayer
//
// Init's answer is a list (platform code, device OS text); it then calls
// the callback Init was given. Main thread only.

#include "client/minigame/HostLink.h"

#include "foundation/helper/EWebGLOperatingSystem.h"

#include "kiln/base/Delegate.h"
#include "kiln/engine/Ref.h"
#include "kiln/engine/events/KilnEvent.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace KilnEngine {
class Texture2D;
}
namespace Marlo {
class SdkDictionaryString;
}

namespace Sdk::DouYin {

class DYLanuchInfo;

class DYSdk {
public:
    using Text = std::optional<std::string>;
    using Query = std::shared_ptr<Marlo::SdkDictionaryString>;
    using TextCallback = System::Action<int32_t, Text>;
    using FlagCallback = System::Action<bool, Text>;

    class DYEmptyEvent : public KilnEngine::Events::KilnEvent<> {};

    DYSdk() = default;

    static inline EWebGLOperatingSystem _systemPlatform = EWebGLOperatingSystem::Unknow;
    static inline Text _deviceOs;
    static inline Text OpenId;
    static inline Text UnionId;
    static inline std::shared_ptr<DYEmptyEvent> OnMiniGameShowHandler = std::make_shared<DYEmptyEvent>();
    static constexpr const char* BASIC_SDK_VER_SUPPORT_FROM = "2.30.0";
    static inline System::Action<> _initCallback;
    static inline System::Action<> _onTouchEndHandler;
    static inline bool _isDouyinIDE = false;
    static inline Text _cacheNetworkType;
    static inline int32_t _lastPreferredFrameRate = 30;
    static inline bool _miniGameHidden = false;

    static const Text& onShowParams() noexcept { return s_onShowParams; }
    static const Text& onShowLaunchFrom() noexcept { return s_onShowLaunchFrom; }
    static const Text& onShowLocation() noexcept { return s_onShowLocation; }
    static bool cacheIsSupportSideBar() noexcept { return s_cacheIsSupportSideBar; }

    // The host (null: none, the Android build).
    static void SetHost(std::shared_ptr<IMiniGameHost> host);
    static HostLink& Link();
    static void ResetForTests();

    static void Init(System::Action<> callback);
    static void OnTouchEnd(System::Action<> callback);
    static void OffTouchEnd();
    static std::string GetLaunchQueryInfo();
    static std::shared_ptr<DYLanuchInfo> GetLaunchInfo();
    static Text GetRawOperatingSystem();
    static Text GetAppHost();
    static void GetNetworkTypeAsync();
    static std::string GetNetworkType();
    static Text GetDeviceOS();
    static std::string GetDeviceType();
    static bool IsDouyinIDE();
    static double JudgeDevicePerformance();
    static std::string GetDYVersion();
    static bool IDYVersionGreaterOrEqual(const std::string& minSupportVersion);
    static bool IsSdkVersionGreaterOrEqual(const std::string& minSupportVersion);
    static EWebGLOperatingSystem GetOperationSystem();
    static bool IsSupportVideoPlayer();
    static bool IsDouyinHost(bool includeAll);
    static void IsSupportSideBar(System::Action<bool> callback);
    static void RestartProgram();
    static void ClearCacheAndRestart();
    static void TriggerGC();
    static void Vibrate(int64_t ms);
    static void EnableMultiTouch(bool enable);
    static void SetTargetFrameRate(int32_t frameRate);
    static void SetDevicePixelRatio(float factor);
    static void SetShareMenuVisible(bool isVisible);
    static void OffShareAppMessage();
    static void OffFeedStatusChange();
    static void NavigateToScene(const std::string& json, System::Action<bool, int32_t, Text> callback);
    static void NavigateToMiniProgram(const std::string& appId, const std::string& path, const Query& extraData,
                                      FlagCallback callback);
    static void OpenCustomerServices(int32_t type, const std::string& sessionFrom, System::Action<int32_t> callback);
    static void Subscribe(const std::vector<std::string>& templateIds,
                          System::Action<std::vector<std::string>, bool> callback);
    static void ShareAppMessage(const std::string& json, TextCallback callback);
    static void ShareWithTemplate(const std::string& templateId, const std::string& query, const std::string& title,
                                  const std::string& desc, TextCallback callback);
    static void OnShareAppMessage(System::Func<Text, Text, Text> provider, TextCallback callback);
    static Text SaveTexture(const KilnEngine::Ref<KilnEngine::Texture2D>& texture, const std::string& fileName,
                            bool isOverride);
    static Text SaveFile(const std::string& fileName, const std::vector<uint8_t>& data, bool isOverride);
    static Text SaveFile(const std::string& fileName, const std::string& content, bool isOverride);
    static void SaveFileAsync(const std::string& fileName, const std::vector<uint8_t>& data, bool isOverride,
                              System::Action<std::string> callback);
    static void Authorize(const std::string& scope, System::Action<Text, Text> callback);
    static void OpenAwemeUserProfile(TextCallback callback, bool showToastIfErr);
    static void CheckFollowAwemeState(System::Action<int32_t> callback);
    static void AddShortcut(System::Action<int32_t> callback, bool showToastIfErr);
    static void CheckShortcut(System::Action<int32_t> callback);
    static void ReportScene(const std::string& jsonData, TextCallback callback);
    static void ReqeustFeedSubscribe(const std::string& jsonData, TextCallback callback);
    static void CheckFeedSubscribeStatus(const std::string& type, int32_t scene, bool allScene, TextCallback callback);
    static void OnFeedStatusChange(System::Action<std::string> callback);
    static void StoreFeedData(const std::string& jsonData, TextCallback callback);
    static void StoreFeedData2(const std::string& left, const std::string& right, const std::string& opt,
                               int32_t status, int32_t scene, const std::string& contentId, TextCallback callback);
    static void GetFeedData(int32_t scene, const std::string& contentID, System::Action<int32_t, int32_t, Text> callback);
    static void ScanQRCode(TextCallback callback);
    static void JoinGroup(const std::string& groupId, const std::string& sessionFrom, const std::string& extraInfo,
                          FlagCallback callback);
    static void SetImRankData(const std::string& json, FlagCallback callback);
    static void GetImRankData(const std::string& json, FlagCallback callback);
    static void GetImRankList(const std::string& json, FlagCallback callback);

private:
    static void OnHostEvent(const std::string& name, const HostArgs& args);

    static inline Text s_onShowParams;
    static inline Text s_onShowLaunchFrom;
    static inline Text s_onShowLocation;
    static inline bool s_cacheIsSupportSideBar = false;
    static inline System::Func<Text, Text, Text> s_ShareProvider;
    static inline System::Action<std::string> s_FeedStatusChange;
};

} // namespace Sdk::DouYin
