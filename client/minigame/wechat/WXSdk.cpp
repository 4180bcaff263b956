/*
 * Turns static calls into messages on one shared HostLink, and the host's events into changes of
 * static state. Calls go out through Link(); events come back through OnHostEvent, which SetHost
 * installs along with the host. Init fills fields that GetDeviceOS, GetOperationSystem and
 * IsSupportVideoPlayer read without asking the host, so before Init they normally give the initial
 * values. Operations that also change local state check HasHost first, so that without a host this
 * state stays as it was.
 */
#include "client/minigame/wechat/WXSdk.h"

#include "client/minigame/HostFiles.h"
#include "client/minigame/NetworkTypeCache.h"
#include "client/minigame/wechat/WXGameClubButton.h"
#include "client/minigame/wechat/WXVedio.h"
#include "client/minigame/wechat/WxLanuchInfo.h"

#include <tuple>

namespace Sdk::Wechat {

namespace {
constexpr const char* kFacade = "WXSdk";
} // namespace

HostLink& WXSdk::Link() {
    // Built on the first call, so the order of static initialisation doesn't matter. WXVedio,
    // WXGameClubButton and WxLanuchInfo send through this same link.
    static HostLink s_Link(kFacade);
    return s_Link;
}

void WXSdk::SetHost(std::shared_ptr<IMiniGameHost> host) { Link().Set(std::move(host), &WXSdk::OnHostEvent); }

void WXSdk::ResetForTests() {
    // The host goes first, then the state it fed. A new static field needs a line here too, or its
    // value carries over from one test to the next.
    Link().Set(nullptr, nullptr);
    _videoPlayerSupportCode = -1;
    _systemPlatform = EWebGLOperatingSystem::Unknow;
    _deviceOs.reset();
    OpenId.reset();
    UnionId.reset();
    OnMiniGameShowHandler = nullptr;
    OnLowMemoryWarning = nullptr;
    OnKeyUpHandler = nullptr;
    _cacheNetworkType.reset();
    _lastPreferredFrameRate = 30;
    _miniGameHidden = false;
    s_TouchEnd = nullptr;
    s_PageEvents.clear();
    WXVedio::ResetForTests();
    WXGameClubButton::ResetForTests();
}

void WXSdk::OnHostEvent(const std::string& name, const HostArgs& args) {
    if (name == "show") {
        // The flag changes before the handler runs, so a handler that reads _miniGameHidden
        // already sees false.
        _miniGameHidden = false;
        HostLink::Raise(OnMiniGameShowHandler);
    } else if (name == "hide") {
        _miniGameHidden = true;
    } else if (name == "touchEnd") {
        HostLink::Raise(s_TouchEnd);
    } else if (name == "lowMemory") {
        HostLink::Raise(OnLowMemoryWarning);
    } else if (name == "keyUp") {
        auto keys = HostLink::ReadArgs<Text, Text>(args);
        // Arguments that don't read as two texts are reported through BadEvent and the handler
        // isn't called. The other events with arguments follow the same pattern, so a malformed
        // event changes no state.
        if (!keys) return Link().BadEvent(name, args);
        HostLink::Raise(OnKeyUpHandler, std::get<0>(*keys), std::get<1>(*keys));
    } else if (name == "networkType") {
        auto type = HostLink::ReadArgs<std::string>(args);
        if (!type) return Link().BadEvent(name, args);
        _cacheNetworkType = std::get<0>(*type);
    } else if (name == "pageEvent") {
        auto page = HostLink::ReadArgs<std::string, std::string, bool>(args);
        if (!page) return Link().BadEvent(name, args);
        // The key is the pair of page link and event name. An event for a pair nobody registered
        // is dropped without a report, unlike one with malformed arguments.
        auto found = s_PageEvents.find({std::get<0>(*page), std::get<1>(*page)});
        if (found != s_PageEvents.end()) HostLink::Raise(found->second, std::get<2>(*page));
    } else if (name == "videoPlay" || name == "videoEnded" || name == "videoError" || name == "gameClubTap") {
        // These four events carry just an id, so they share one read and are told apart
        // afterwards. A name that matches no branch at all is ignored.
        auto id = HostLink::ReadArgs<int64_t>(args);
        if (!id) return Link().BadEvent(name, args);
        if (name == "gameClubTap") WXGameClubButton::Tapped(std::get<0>(*id));
        else WXVedio::HostEvent(name, std::get<0>(*id));
    }
}

void WXSdk::Init() {
    // The three facts are assigned together or not at all. Without an answer the fields keep what
    // they had, at first Unknow, no text and -1.
    if (auto facts = Link().AskList<EWebGLOperatingSystem, Text, int8_t>("Init", {}))
        std::tie(_systemPlatform, _deviceOs, _videoPlayerSupportCode) = *facts;
}

void WXSdk::OnTouchEnd(System::Action<> callback) {
    if (!Link().HasHost()) return;
    // Stored before the host is told, so a touch end reported during Tell already finds the new
    // callback. A second call replaces the first callback.
    s_TouchEnd = std::move(callback);
    Link().Tell("OnTouchEnd", {});
}

void WXSdk::OffTouchEnd() {
    if (!Link().HasHost()) return;
    s_TouchEnd = nullptr;
    Link().Tell("OffTouchEnd", {});
}

// The fallback is an empty JSON object, so a caller that parses the result gets a valid document
// without a host too.
std::string WXSdk::GetLaunchQueryInfo() { return Link().Ask<std::string>("GetLaunchQueryInfo", {}, "{}"); }

std::shared_ptr<WxLanuchInfo> WXSdk::GetLaunchInfo() {
    // The host answers only whether there is a record. The object made here holds no data, since
    // WxLanuchInfo asks the host again for each value.
    if (!Link().Ask("GetLaunchInfo", {}, false)) return nullptr;
    return std::make_shared<WxLanuchInfo>();
}

WXSdk::Text WXSdk::GetRawOperatingSystem() { return Link().Ask<Text>("GetRawOperatingSystem", {}, std::nullopt); }

void WXSdk::GetNetworkTypeAsync() {
    // The answer goes only into the cache, where GetNetworkType reads it. The "networkType" event
    // writes the same field, so whichever comes last wins.
    Link().AskThen<std::string>("GetNetworkTypeAsync", {}, [](std::string type) { _cacheNetworkType = type; });
}

std::string WXSdk::GetNetworkType() { return CachedNetworkType(_cacheNetworkType); }

WXSdk::Text WXSdk::GetDeviceOS() { return _deviceOs; }

std::string WXSdk::GetDeviceType() { return Link().Ask<std::string>("GetDeviceType", {}, "unknow"); }

void WXSdk::JudgeDevicePerformance(System::Action<double> callback) {
    Link().AskLater("JudgeDevicePerformance", {}, std::move(callback));
}

std::string WXSdk::GetWechatVersion() { return Link().Ask<std::string>("GetWechatVersion", {}, ""); }

bool WXSdk::IsWechatVersionGreaterOrEqual(const std::string& minSupportVersion) {
    return Link().Ask("IsWechatVersionGreaterOrEqual", {minSupportVersion}, false);
}

bool WXSdk::IsSdkVersionGreaterOrEqual(const std::string& minSupportVersion) {
    return Link().Ask("IsSdkVersionGreaterOrEqual", {minSupportVersion}, false);
}

EWebGLOperatingSystem WXSdk::GetOperationSystem() { return _systemPlatform; }

bool WXSdk::IsDXT5Platform() { return Link().Ask("IsDXT5Platform", {}, false); }

// Only code 1 counts as support, so the initial -1 reads as false. WXVedio also sets the code to 1
// when a video starts playing.
bool WXSdk::IsSupportVideoPlayer() { return _videoPlayerSupportCode == 1; }

void WXSdk::RestartProgram() { Link().Tell("RestartProgram", {}); }
void WXSdk::ClearCacheAndRestart() { Link().Tell("ClearCacheAndRestart", {}); }
void WXSdk::TriggerGC() { Link().Tell("TriggerGC", {}); }

void WXSdk::SetTargetFrameRate(int32_t frameRate) {
    if (!Link().HasHost()) return;
    _lastPreferredFrameRate = frameRate;
    Link().Tell("SetTargetFrameRate", {frameRate});
}

void WXSdk::SetDevicePixelRatio(float factor) { Link().Tell("SetDevicePixelRatio", {static_cast<double>(factor)}); }

WXSdk::Text WXSdk::SaveTexture(const KilnEngine::Ref<KilnEngine::Texture2D>& texture, const std::string& fileName,
                               bool isOverride) {
    return HostFiles::SaveTexture(Link(), kFacade, texture, fileName, isOverride);
}

WXSdk::Text WXSdk::SaveFile(const std::string& fileName, const std::vector<uint8_t>& data, bool isOverride) {
    return HostFiles::Save(Link(), kFacade, fileName, data, isOverride);
}

WXSdk::Text WXSdk::SaveFile(const std::string& fileName, const std::string& content, bool isOverride) {
    // The text's bytes are copied unchanged, with no terminator or byte order mark added, and then
    // take the same path as binary data.
    return HostFiles::Save(Link(), kFacade, fileName, std::vector<uint8_t>(content.begin(), content.end()),
                           isOverride);
}

void WXSdk::SaveFileAsync(const std::string& fileName, const std::vector<uint8_t>& data, bool isOverride,
                          System::Action<std::string> callback) {
    HostFiles::SaveLater(Link(), kFacade, fileName, data, isOverride, std::move(callback));
}

void WXSdk::OpenPage(const std::string& path, System::Action<bool> resultCallback) {
    Link().AskLater("OpenPage", {path}, std::move(resultCallback));
}

std::shared_ptr<WXGameClubButton> WXSdk::CreateGameClubButton(const std::string& json) {
    // 0 is both the fallback and the mark for no button, so an id of 0 is never registered.
    const int64_t id = Link().Ask<int64_t>("CreateGameClubButton", {json}, 0);
    if (id == 0) return nullptr;
    return WXGameClubButton::Make(id);
}

void WXSdk::GetGameClubData(const std::string& json, System::Action<bool, Text> resultCallback) {
    Link().AskLater("GetGameClubData", {json}, std::move(resultCallback));
}

void WXSdk::RequirePrivacyAuthorize(System::Action<bool> callback) {
    Link().AskLater("RequirePrivacyAuthorize", {}, std::move(callback));
}

void WXSdk::CheckIsAddedToMyMiniProgram(System::Action<bool, Text> callback) {
    Link().AskLater("CheckIsAddedToMyMiniProgram", {}, std::move(callback));
}

// The query dictionary is not read: the host gets the page link.
void WXSdk::ShowPage(const std::string& openlink, const Query&, System::Action<int32_t, Text> callback) {
    Link().AskLater("ShowPage", {openlink}, std::move(callback));
}

// As with ShowPage, the query argument is accepted but unread.
void WXSdk::LoadPage(const std::string& openlink, const Query&, System::Action<int32_t, Text> callback) {
    Link().AskLater("LoadPage", {openlink}, std::move(callback));
}

void WXSdk::RegisterPageEvent(const std::string& openlink, const std::string& eventName,
                              System::Action<bool> callback) {
    if (!Link().HasHost()) return;
    // Registering the same link and event name again replaces the earlier callback, while other
    // event names of that page keep theirs.
    s_PageEvents[{openlink, eventName}] = std::move(callback);
    Link().Tell("RegisterPageEvent", {openlink, eventName});
}

void WXSdk::RemovePageEvent(const std::string& openlink, const std::string& eventName) {
    if (!Link().HasHost()) return;
    // Erased before the host is told, so an event raised during Tell no longer finds the callback.
    s_PageEvents.erase({openlink, eventName});
    Link().Tell("RemovePageEvent", {openlink, eventName});
}

void WXSdk::DestroyPage(const std::string& openlink) {
    if (!Link().HasHost()) return;
    // Drops the page's callbacks under every event name. With ("p", "load"), ("p", "close") and
    // ("q", "load") registered, destroying "p" leaves just ("q", "load").
    std::erase_if(s_PageEvents, [&](const auto& entry) { return entry.first.first == openlink; });
    Link().Tell("DestroyPage", {openlink});
}

} // namespace Sdk::Wechat
