/*
 * Turns static calls into messages on one shared HostLink and turns the host's events back into
 * static state and callbacks. Calls take three forms: Ask returns an answer at once or a given
 * default, Tell expects no reply, and AskLater or AskThen deliver the reply to a callback. Events
 * arrive in OnHostEvent, which checks their arguments before it changes any field. SetHost comes
 * before the calls that should reach a host, since several methods drop their callback when none
 * is linked.
 */
#include "client/minigame/douyin/DYSdk.h"

#include "client/minigame/HostFiles.h"
#include "client/minigame/NetworkTypeCache.h"
#include "client/minigame/douyin/DYAudioPlayer.h"
#include "client/minigame/douyin/DYLanuchInfo.h"
#include "client/minigame/douyin/HostDef.h"

#include "kiln/engine/Debug.h"
#include "kiln/engine/SystemInfo.h"

#include <exception>
#include <tuple>

namespace Sdk::DouYin {

namespace {
constexpr const char* kFacade = "DYSdk";
// The host's developer tool names its device model so.
constexpr const char* kDeveloperToolModel = "devtools";

// Keeps "no text" apart from "empty text": nullopt becomes a default HostValue, while an empty
// string is still sent as a string.
HostValue TextValue(const DYSdk::Text& text) { return text ? HostValue(*text) : HostValue(); }
} // namespace

HostLink& DYSdk::Link() {
    // Built on the first call, so code in another source file can use the link during static
    // initialisation without depending on the order of globals. DYLanuchInfo and DYVideoRecorder
    // share this same instance.
    static HostLink s_Link(kFacade);
    return s_Link;
}

// Host and event handler are set in one call, so a linked host has OnHostEvent to report to.
void DYSdk::SetHost(std::shared_ptr<IMiniGameHost> host) { Link().Set(std::move(host), &DYSdk::OnHostEvent); }

void DYSdk::ResetForTests() {
    // The host goes first, together with its event handler, so the fields below are reset with no
    // host linked.
    Link().Set(nullptr, nullptr);
    _systemPlatform = EWebGLOperatingSystem::Unknow;
    _deviceOs.reset();
    OpenId.reset();
    UnionId.reset();
    // A new event object drops the old listeners in one step. Anyone still holding the old
    // shared_ptr keeps the old event, which this class no longer raises.
    OnMiniGameShowHandler = std::make_shared<DYEmptyEvent>();
    _initCallback = nullptr;
    _onTouchEndHandler = nullptr;
    _isDouyinIDE = false;
    _cacheNetworkType.reset();
    // This and the other values repeat the initialisers in the header; change both together or
    // tests will start from a different state than the program.
    _lastPreferredFrameRate = 30;
    _miniGameHidden = false;
    s_onShowParams.reset();
    s_onShowLaunchFrom.reset();
    s_onShowLocation.reset();
    s_cacheIsSupportSideBar = false;
    s_ShareProvider = nullptr;
    s_FeedStatusChange = nullptr;
}

void DYSdk::OnHostEvent(const std::string& name, const HostArgs& args) {
    // Audio events are offered to the players first; a true result means the event was taken and
    // the names below are not tried.
    if (DYAudioPlayer::DispatchHostEvent(name, args)) return;
    if (name == "show") {
        auto show = HostLink::ReadArgs<Text, Text, Text>(args);
        // Arguments that don't fit are reported before any field is written, so the earlier show
        // texts and the hidden flag stay as they were.
        if (!show) return Link().BadEvent(name, args);
        std::tie(s_onShowParams, s_onShowLaunchFrom, s_onShowLocation) = *show;
        // Texts and flag are updated before the event is raised, so a listener that reads them
        // sees the new show and not the previous one.
        _miniGameHidden = false;
        // The handler may be replaced by a listener; hold the one raised.
        if (const std::shared_ptr<DYEmptyEvent> event = OnMiniGameShowHandler) event->Invoke();
    } else if (name == "hide") {
        _miniGameHidden = true;
    } else if (name == "touchEnd") {
        HostLink::Raise(_onTouchEndHandler);
    } else if (name == "networkType") {
        auto type = HostLink::ReadArgs<std::string>(args);
        if (!type) return Link().BadEvent(name, args);
        // The same field is written by GetNetworkTypeAsync's reply, so GetNetworkType sees
        // whichever came last.
        _cacheNetworkType = std::get<0>(*type);
    } else if (name == "feedStatusChange") {
        auto status = HostLink::ReadArgs<std::string>(args);
        if (!status) return Link().BadEvent(name, args);
        HostLink::Raise(s_FeedStatusChange, std::get<0>(*status));
    } else if (name == "shareAppMessage") {
        auto asked = HostLink::ReadArgs<Text, Text>(args);
        if (!asked) return Link().BadEvent(name, args);
        // With no provider the host is sent no content at all, which differs from a provider that
        // returns nullopt: that sends an empty value.
        if (s_ShareProvider.IsNull()) return;
        Text content;
        try {
            content = s_ShareProvider.Invoke(std::get<0>(*asked), std::get<1>(*asked));
        } catch (...) {
            // An exception from the provider ends here and does not travel into the host's event
            // call. It is logged, and no content is sent.
            KilnEngine::Debug::LogException(std::current_exception());
            return;
        }
        Link().Tell("OnShareAppMessage.Content", {TextValue(content)});
    }
}

void DYSdk::Init(System::Action<> callback) {
    // A case-sensitive substring search, so "devtools" matches anywhere in the model name but
    // "DevTools" does not. It runs before the host check and therefore sets the flag without a
    // host too.
    _isDouyinIDE = KilnEngine::SystemInfo::deviceModel().find(kDeveloperToolModel) != std::string::npos;
    _initCallback = std::move(callback);
    if (!Link().HasHost()) {
        // Platform and device OS keep the values they had, Unknow and nullopt at program start.
        HostLink::Raise(_initCallback);
        return;
    }
    // The callback is read from the static field when the reply arrives, not captured. Both fields
    // are filled before it is raised, so it can already call GetOperationSystem and GetDeviceOS.
    Link().AskThen<EWebGLOperatingSystem, Text>("Init", {}, [](EWebGLOperatingSystem platform, Text deviceOs) {
        _systemPlatform = platform;
        _deviceOs = std::move(deviceOs);
        HostLink::Raise(_initCallback);
    });
}

void DYSdk::OnTouchEnd(System::Action<> callback) {
    _onTouchEndHandler = std::move(callback);
    Link().Tell("OnTouchEnd", {});
}

void DYSdk::OffTouchEnd() {
    // Cleared whether or not a host is linked, unlike the share and feed handlers below.
    _onTouchEndHandler = nullptr;
    Link().Tell("OffTouchEnd", {});
}

// The default is an empty JSON object, so a caller that parses the result still gets valid JSON.
std::string DYSdk::GetLaunchQueryInfo() { return Link().Ask<std::string>("GetLaunchQueryInfo", {}, "{}"); }

std::shared_ptr<DYLanuchInfo> DYSdk::GetLaunchInfo() {
    // The host answers only whether a record exists. The object made below carries no data and
    // asks the host again on each read.
    if (!Link().Ask("GetLaunchInfo", {}, false)) return nullptr;
    return std::make_shared<DYLanuchInfo>();
}

DYSdk::Text DYSdk::GetRawOperatingSystem() { return Link().Ask<Text>("GetRawOperatingSystem", {}, std::nullopt); }
DYSdk::Text DYSdk::GetAppHost() { return Link().Ask<Text>("GetAppHost", {}, std::nullopt); }

void DYSdk::GetNetworkTypeAsync() {
    Link().AskThen<std::string>("GetNetworkTypeAsync", {}, [](std::string type) { _cacheNetworkType = type; });
}

// Works from the cached value and asks the host nothing; call GetNetworkTypeAsync first, or wait
// for a "networkType" event, to have a current one.
std::string DYSdk::GetNetworkType() { return CachedNetworkType(_cacheNetworkType); }
DYSdk::Text DYSdk::GetDeviceOS() { return _deviceOs; }
std::string DYSdk::GetDeviceType() { return Link().Ask<std::string>("GetDeviceType", {}, "unknow"); }
bool DYSdk::IsDouyinIDE() { return _isDouyinIDE; }
// The literal 0.0 makes the reply type double; writing 0 would ask for an int.
double DYSdk::JudgeDevicePerformance() { return Link().Ask("JudgeDevicePerformance", {}, 0.0); }
std::string DYSdk::GetDYVersion() { return Link().Ask<std::string>("GetDYVersion", {}, ""); }

bool DYSdk::IDYVersionGreaterOrEqual(const std::string& minSupportVersion) {
    return Link().Ask("IDYVersionGreaterOrEqual", {minSupportVersion}, false);
}

bool DYSdk::IsSdkVersionGreaterOrEqual(const std::string& minSupportVersion) {
    return Link().Ask("IsSdkVersionGreaterOrEqual", {minSupportVersion}, false);
}

EWebGLOperatingSystem DYSdk::GetOperationSystem() { return _systemPlatform; }
// A constant that doesn't consult the host, so it is true on the Android build as well.
bool DYSdk::IsSupportVideoPlayer() { return true; }

bool DYSdk::IsDouyinHost(bool includeAll) {
    const Text host = GetAppHost();
    // No answer counts as not Douyin, whatever includeAll says.
    if (!host) return false;
    if (*host == HostDef::DOU_YIN || *host == HostDef::DOU_YIN_LITE) return true;
    // "douyin_lite" has already passed above in both modes. "aweme_hotsoon" and "douyin_web" pass
    // only with includeAll, and "Toutiao" fails either way.
    return includeAll && (*host == HostDef::AWEME_HOTSOON || *host == HostDef::DOUYIN_WEB);
}

void DYSdk::IsSupportSideBar(System::Action<bool> callback) {
    if (!Link().HasHost()) {
        // The cached flag is not touched here, so it holds only answers a host has given.
        HostLink::Raise(callback, false);
        return;
    }
    // The callback is captured by copy, so overlapping requests each answer their own caller. The
    // cache is written first, so the callback can read cacheIsSupportSideBar.
    Link().AskThen<bool>("IsSupportSideBar", {}, [callback](bool supported) {
        s_cacheIsSupportSideBar = supported;
        HostLink::Raise(callback, supported);
    });
}

void DYSdk::RestartProgram() { Link().Tell("RestartProgram", {}); }
void DYSdk::ClearCacheAndRestart() { Link().Tell("ClearCacheAndRestart", {}); }
void DYSdk::TriggerGC() { Link().Tell("TriggerGC", {}); }
void DYSdk::Vibrate(int64_t ms) { Link().Tell("Vibrate", {ms}); }
void DYSdk::EnableMultiTouch(bool enable) { Link().Tell("EnableMultiTouch", {enable}); }

void DYSdk::SetTargetFrameRate(int32_t frameRate) {
    // Only rates meant for a host are remembered: without one, SetTargetFrameRate(60) leaves
    // _lastPreferredFrameRate at 30 if nothing set it before.
    if (!Link().HasHost()) return;
    _lastPreferredFrameRate = frameRate;
    Link().Tell("SetTargetFrameRate", {frameRate});
}

// Widening keeps the float's rounding: 1.5f arrives as exactly 1.5, but 0.1f as about 0.100000001.
void DYSdk::SetDevicePixelRatio(float factor) { Link().Tell("SetDevicePixelRatio", {static_cast<double>(factor)}); }
void DYSdk::SetShareMenuVisible(bool isVisible) { Link().Tell("SetShareMenuVisible", {isVisible}); }

void DYSdk::OffShareAppMessage() {
    if (!Link().HasHost()) return;
    // Dropped before the host is told, so a share event that still arrives finds no provider and
    // is ignored.
    s_ShareProvider = nullptr;
    Link().Tell("OffShareAppMessage", {});
}

void DYSdk::OffFeedStatusChange() {
    if (!Link().HasHost()) return;
    s_FeedStatusChange = nullptr;
    Link().Tell("OffFeedStatusChange", {});
}

void DYSdk::NavigateToScene(const std::string& json, System::Action<bool, int32_t, Text> callback) {
    // No reply type is named in the AskLater calls; the callback's parameters, here bool, int32_t
    // and Text, give the shape of the answer.
    Link().AskLater("NavigateToScene", {json}, std::move(callback));
}

// The extra-data dictionary is not read: the host gets the id and the path.
void DYSdk::NavigateToMiniProgram(const std::string& appId, const std::string& path, const Query&,
                                  FlagCallback callback) {
    Link().AskLater("NavigateToMiniProgram", {appId, path}, std::move(callback));
}

void DYSdk::OpenCustomerServices(int32_t type, const std::string& sessionFrom, System::Action<int32_t> callback) {
    Link().AskLater("OpenCustomerServices", {type, sessionFrom}, std::move(callback));
}

void DYSdk::Subscribe(const std::vector<std::string>& templateIds,
                      System::Action<std::vector<std::string>, bool> callback) {
    // The ids are wrapped into one list argument: two ids make one argument holding two entries,
    // and an empty vector makes one empty list.
    std::vector<HostValue> ids(templateIds.begin(), templateIds.end());
    Link().AskLater("Subscribe", {HostValue::List(std::move(ids))}, std::move(callback));
}

void DYSdk::ShareAppMessage(const std::string& json, TextCallback callback) {
    Link().AskLater("ShareAppMessage", {json}, std::move(callback));
}

void DYSdk::ShareWithTemplate(const std::string& templateId, const std::string& query, const std::string& title,
                              const std::string& desc, TextCallback callback) {
    Link().AskLater("ShareWithTemplate", {templateId, query, title, desc}, std::move(callback));
}

void DYSdk::OnShareAppMessage(System::Func<Text, Text, Text> provider, TextCallback callback) {
    if (!Link().HasHost()) return;
    // The provider is stored before the host is asked, so a share event raised during that call
    // finds it. It stays for later events until replaced or switched off, while the callback
    // belongs to this request alone.
    s_ShareProvider = std::move(provider);
    Link().AskLater("OnShareAppMessage", {}, std::move(callback));
}

DYSdk::Text DYSdk::SaveTexture(const KilnEngine::Ref<KilnEngine::Texture2D>& texture, const std::string& fileName,
                               bool isOverride) {
    return HostFiles::SaveTexture(Link(), kFacade, texture, fileName, isOverride);
}

DYSdk::Text DYSdk::SaveFile(const std::string& fileName, const std::vector<uint8_t>& data, bool isOverride) {
    return HostFiles::Save(Link(), kFacade, fileName, data, isOverride);
}

DYSdk::Text DYSdk::SaveFile(const std::string& fileName, const std::string& content, bool isOverride) {
    // Text is saved as its raw bytes, with no terminator or newline conversion: "ab" gives two
    // bytes, and embedded zeros are kept.
    return HostFiles::Save(Link(), kFacade, fileName, std::vector<uint8_t>(content.begin(), content.end()),
                           isOverride);
}

void DYSdk::SaveFileAsync(const std::string& fileName, const std::vector<uint8_t>& data, bool isOverride,
                          System::Action<std::string> callback) {
    HostFiles::SaveLater(Link(), kFacade, fileName, data, isOverride, std::move(callback));
}

void DYSdk::Authorize(const std::string& scope, System::Action<Text, Text> callback) {
    Link().AskLater("Authorize", {scope}, std::move(callback));
}

void DYSdk::OpenAwemeUserProfile(TextCallback callback, bool showToastIfErr) {
    // The callback comes first in the signature, but only the toast flag is sent as an argument.
    Link().AskLater("OpenAwemeUserProfile", {showToastIfErr}, std::move(callback));
}

void DYSdk::CheckFollowAwemeState(System::Action<int32_t> callback) {
    Link().AskLater("CheckFollowAwemeState", {}, std::move(callback));
}

void DYSdk::AddShortcut(System::Action<int32_t> callback, bool showToastIfErr) {
    Link().AskLater("AddShortcut", {showToastIfErr}, std::move(callback));
}

void DYSdk::CheckShortcut(System::Action<int32_t> callback) {
    Link().AskLater("CheckShortcut", {}, std::move(callback));
}

void DYSdk::ReportScene(const std::string& jsonData, TextCallback callback) {
    Link().AskLater("ReportScene", {jsonData}, std::move(callback));
}

void DYSdk::ReqeustFeedSubscribe(const std::string& jsonData, TextCallback callback) {
    // The operation string is what the host is asked for, so its spelling must stay in step with
    // the host's, not just with the method name.
    Link().AskLater("ReqeustFeedSubscribe", {jsonData}, std::move(callback));
}

void DYSdk::CheckFeedSubscribeStatus(const std::string& type, int32_t scene, bool allScene, TextCallback callback) {
    Link().AskLater("CheckFeedSubscribeStatus", {type, scene, allScene}, std::move(callback));
}

void DYSdk::OnFeedStatusChange(System::Action<std::string> callback) {
    if (!Link().HasHost()) return;
    // One callback is held at a time, so a second registration replaces the first. It is in place
    // before the host is told to start reporting.
    s_FeedStatusChange = std::move(callback);
    Link().Tell("OnFeedStatusChange", {});
}

void DYSdk::StoreFeedData(const std::string& jsonData, TextCallback callback) {
    Link().AskLater("StoreFeedData", {jsonData}, std::move(callback));
}

void DYSdk::StoreFeedData2(const std::string& left, const std::string& right, const std::string& opt, int32_t status,
                           int32_t scene, const std::string& contentId, TextCallback callback) {
    // Arguments carry no names, so their order is the contract with the host: four about the data
    // and its status, then scene and contentId.
    Link().AskLater("StoreFeedData2", {left, right, opt, status, scene, contentId}, std::move(callback));
}

void DYSdk::GetFeedData(int32_t scene, const std::string& contentID, System::Action<int32_t, int32_t, Text> callback) {
    Link().AskLater("GetFeedData", {scene, contentID}, std::move(callback));
}

void DYSdk::ScanQRCode(TextCallback callback) { Link().AskLater("ScanQRCode", {}, std::move(callback)); }

void DYSdk::JoinGroup(const std::string& groupId, const std::string& sessionFrom, const std::string& extraInfo,
                      FlagCallback callback) {
    Link().AskLater("JoinGroup", {groupId, sessionFrom, extraInfo}, std::move(callback));
}

void DYSdk::SetImRankData(const std::string& json, FlagCallback callback) {
    // The three rank calls pass their JSON through unparsed and share one reply shape, a flag with
    // an optional text.
    Link().AskLater("SetImRankData", {json}, std::move(callback));
}

void DYSdk::GetImRankData(const std::string& json, FlagCallback callback) {
    Link().AskLater("GetImRankData", {json}, std::move(callback));
}

void DYSdk::GetImRankList(const std::string& json, FlagCallback callback) {
    Link().AskLater("GetImRankList", {json}, std::move(callback));
}

} // namespace Sdk::DouYin
