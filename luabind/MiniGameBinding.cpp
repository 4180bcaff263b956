// The mini-game host facades as scripts see them: Sdk.Wechat.WXSdk and
// Sdk.Wechat.WXVedio, Sdk.DouYin.DYSdk at start; the preload entries
// "Sdk.Wechat.WxLanuchInfo", "Sdk.DouYin.DYLanuchInfo" and
// "Sdk.DouYin.DYVideoRecorder". Init of both facades, the host hook-up
// (SetHost) and the game-club button's members stay out; the facades' own
// state is only seen through their public members. SaveFile tries the byte
// form before the text form (a Lua string takes the byte form), with and
// without the override flag (false when left out). DYSdk's
// OnMiniGameShowHandler is the engine's plain event; only the facade's own
// kind of event can be assigned to it.

#include "luabind/BindingSupport.h"
#include "luabind/ModuleBindings.h"

#include "client/minigame/douyin/DYLanuchInfo.h"
#include "client/minigame/douyin/DYSdk.h"
#include "client/minigame/douyin/DYVideoRecorder.h"
#include "client/minigame/wechat/WXSdk.h"
#include "client/minigame/wechat/WXGameClubButton.h"
#include "client/minigame/wechat/WXVedio.h"
#include "client/minigame/wechat/WxLanuchInfo.h"
#include "sdk/facades/SdkDictionaryString.h"

#include "kiln/engine/assets/Texture2D.h"
#include "kiln/engine/render/Camera.h"
#include "kiln/engine/ui/RectTransform.h"

#include "luart/LuaState.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace LuaFramework::Bindings {

namespace {

using Sdk::DouYin::DYLanuchInfo;
using Sdk::DouYin::DYSdk;
using Sdk::DouYin::DYVideoRecorder;
using Sdk::Wechat::WXSdk;
using Sdk::Wechat::WXVedio;
using Sdk::Wechat::WxLanuchInfo;
using Bytes = std::vector<uint8_t>;
// Passed as the base name in the BeginClass calls of this file, so the facades and records bound
// here hang directly below the root class. A class that gains a bound C++ base would need that
// base's name in its BeginClass instead.
constexpr const char* kRoot = LuaInterface::LuaState::kRootClassName;

// SaveFile's four forms over one facade.
template <class Facade>
struct SaveForms {
    using Text = std::optional<std::string>;
    // The forms are separate named functions because StaticForm takes the address of one function
    // as a template argument, and the name Facade::SaveFile covers both a byte and a text call.
    // The parameter types written here are the ones a script's arguments are matched against, so
    // changing them changes which calls fit.
    static Text BytesFlag(const std::string& name, const Bytes& data, bool isOverride) {
        return Facade::SaveFile(name, data, isOverride);
    }
    static Text StringFlag(const std::string& name, const std::string& content, bool isOverride) {
        return Facade::SaveFile(name, content, isOverride);
    }
    // The short forms fill in the flag themselves. SaveFile("a.txt", "hi") from a script has two
    // arguments, lands here and reaches the facade as (name, bytes, false), the same call
    // BytesFlag makes when the script passes false as its third argument.
    static Text BytesOnly(const std::string& name, const Bytes& data) { return Facade::SaveFile(name, data, false); }
    static Text StringOnly(const std::string& name, const std::string& content) {
        return Facade::SaveFile(name, content, false);
    }
};

// Registers the forms of SaveForms under one script name, with the facade as a parameter so that
// WXSdk and DYSdk keep the same rules. The list is a priority order: with a string as the second
// argument, both a byte form and a text form could accept the call, and the earlier one gets it.
// Moving StringFlag or StringOnly ahead of its byte counterpart would change which facade overload
// existing scripts reach.
template <class Facade, LuaName FullName>
void SaveFile(LuaInterface::LuaState& state) {
    using F = SaveForms<Facade>;
    Overloaded<"SaveFile", FullName, StaticForm<&F::BytesFlag>, StaticForm<&F::StringFlag>, StaticForm<&F::BytesOnly>,
               StaticForm<&F::StringOnly>>(state);
}

using PlainEvent = KilnEngine::Events::KilnEvent<>;

// Converts the facade's DYEmptyEvent pointer to a pointer to its base before pushing, so the value
// is pushed as the plain event type. The new pointer shares ownership of the same event object, so
// a listener added by a script is added to the facade's own event and not to a copy.
int GetDYShowHandler(lua_State* L) {
    LuaInterface::LuaPush(L, std::shared_ptr<PlainEvent>(DYSdk::OnMiniGameShowHandler));
    return 1;
}

// Takes the new handler from stack slot 2 as the plain event type, the same type GetDYShowHandler
// pushes, so a handler read from the field can be assigned back. The cast to the facade's own type
// then decides whether the assignment goes through.
int SetDYShowHandler(lua_State* L) {
    std::shared_ptr<PlainEvent> event = LuaInterface::LuaCheck<std::shared_ptr<PlainEvent>>(L, 2);
    // The cast gives null in two cases: there was no event to begin with, or the event is of
    // another kind. The test below tells them apart by looking at both pointers. An event without
    // a cast result is a type error and leaves the old handler in place, while an empty event
    // passes and clears the field.
    std::shared_ptr<DYSdk::DYEmptyEvent> own = std::dynamic_pointer_cast<DYSdk::DYEmptyEvent>(event);
    if (event && !own) LuaInterface::detail::ThrowTypeError(L, 2, "Sdk.DouYin.DYSdk.DYEmptyEvent");
    DYSdk::OnMiniGameShowHandler = std::move(own);
    return 0;
}

// Must run while the Sdk.Wechat modules are open, since BeginClass names the class inside the
// module that is open at that moment. In the entries, the string is the name scripts use and the
// member after it is the C++ side, so a C++ rename is harmless to scripts as long as the string
// stays the same.
void BindWXSdk(LuaInterface::LuaState& state) {
    using W = WXSdk;
    state.BeginClass<WXSdk>("WXSdk", kRoot);
    Function<"OnTouchEnd", &W::OnTouchEnd>(state);
    Function<"OffTouchEnd", &W::OffTouchEnd>(state);
    Function<"GetLaunchQueryInfo", &W::GetLaunchQueryInfo>(state);
    Function<"GetLaunchInfo", &W::GetLaunchInfo>(state);
    Function<"GetRawOperatingSystem", &W::GetRawOperatingSystem>(state);
    Function<"GetNetworkTypeAsync", &W::GetNetworkTypeAsync>(state);
    Function<"GetNetworkType", &W::GetNetworkType>(state);
    Function<"GetDeviceOS", &W::GetDeviceOS>(state);
    Function<"GetDeviceType", &W::GetDeviceType>(state);
    Function<"JudgeDevicePerformance", &W::JudgeDevicePerformance>(state);
    Function<"GetWechatVersion", &W::GetWechatVersion>(state);
    Function<"IsWechatVersionGreaterOrEqual", &W::IsWechatVersionGreaterOrEqual>(state);
    Function<"IsSdkVersionGreaterOrEqual", &W::IsSdkVersionGreaterOrEqual>(state);
    Function<"GetOperationSystem", &W::GetOperationSystem>(state);
    Function<"IsDXT5Platform", &W::IsDXT5Platform>(state);
    Function<"IsSupportVideoPlayer", &W::IsSupportVideoPlayer>(state);
    Function<"RestartProgram", &W::RestartProgram>(state);
    Function<"ClearCacheAndRestart", &W::ClearCacheAndRestart>(state);
    Function<"TriggerGC", &W::TriggerGC>(state);
    Function<"SetTargetFrameRate", &W::SetTargetFrameRate>(state);
    Function<"SetDevicePixelRatio", &W::SetDevicePixelRatio>(state);
    Function<"SaveTexture", &W::SaveTexture>(state);
    // Goes through the SaveFile template above and not through Function, because the choice
    // between byte and text content has to be made from the arguments of the call. The string is
    // the full script path of the method, so it must follow any change to the module or class
    // name.
    SaveFile<WXSdk, "Sdk.Wechat.WXSdk.SaveFile">(state);
    Function<"SaveFileAsync", &W::SaveFileAsync>(state);
    Function<"OpenPage", &W::OpenPage>(state);
    Function<"CreateGameClubButton", &W::CreateGameClubButton>(state);
    Function<"GetGameClubData", &W::GetGameClubData>(state);
    Function<"RequirePrivacyAuthorize", &W::RequirePrivacyAuthorize>(state);
    Function<"CheckIsAddedToMyMiniProgram", &W::CheckIsAddedToMyMiniProgram>(state);
    Function<"ShowPage", &W::ShowPage>(state);
    Function<"LoadPage", &W::LoadPage>(state);
    Function<"RegisterPageEvent", &W::RegisterPageEvent>(state);
    Function<"RemovePageEvent", &W::RemovePageEvent>(state);
    Function<"DestroyPage", &W::DestroyPage>(state);
    Constructor<WXSdk>(state);
    Static<"OpenId", &W::OpenId>(state);
    Static<"UnionId", &W::UnionId>(state);
    // Bound directly with the field's own C++ type, in contrast to the DYSdk field of the same
    // name, which needs a hand-written getter and setter to show another type.
    Static<"OnMiniGameShowHandler", &W::OnMiniGameShowHandler>(state);
    StaticReadOnly<"BASIC_SDK_VER_SUPPORT_FROM", &W::BASIC_SDK_VER_SUPPORT_FROM>(state);
    Static<"OnLowMemoryWarning", &W::OnLowMemoryWarning>(state);
    Static<"OnKeyUpHandler", &W::OnKeyUpHandler>(state);
    state.EndClass();
}

// Binds an object type: Method and Field work on an instance, where Function and Static in
// BindWXSdk work on the class. The two callbacks therefore belong to one video object, and a
// script sets them on the object it has constructed.
void BindWXVedio(LuaInterface::LuaState& state) {
    state.BeginClass<WXVedio>("WXVedio", kRoot);
    Method<"Create", &WXVedio::Create>(state);
    Method<"CreateUnderGameView", &WXVedio::CreateUnderGameView>(state);
    Method<"CreateInRect", &WXVedio::CreateInRect>(state);
    Method<"DestroyVideo", &WXVedio::DestroyVideo>(state);
    Constructor<WXVedio>(state);
    Field<"videoEndCallback", &WXVedio::videoEndCallback>(state);
    Field<"errorCallback", &WXVedio::errorCallback>(state);
    state.EndClass();
}

// Follows the same frame as BindWXSdk but needs the Sdk.DouYin modules open. A member that exists
// in both facades has to be registered in both functions, since nothing is shared between the two
// lists except the SaveFile template.
void BindDYSdk(LuaInterface::LuaState& state) {
    using D = DYSdk;
    state.BeginClass<DYSdk>("DYSdk", kRoot);
    Function<"OnTouchEnd", &D::OnTouchEnd>(state);
    Function<"OffTouchEnd", &D::OffTouchEnd>(state);
    Function<"GetLaunchQueryInfo", &D::GetLaunchQueryInfo>(state);
    Function<"GetLaunchInfo", &D::GetLaunchInfo>(state);
    Function<"GetRawOperatingSystem", &D::GetRawOperatingSystem>(state);
    Function<"GetAppHost", &D::GetAppHost>(state);
    Function<"GetNetworkTypeAsync", &D::GetNetworkTypeAsync>(state);
    Function<"GetNetworkType", &D::GetNetworkType>(state);
    Function<"GetDeviceOS", &D::GetDeviceOS>(state);
    Function<"GetDeviceType", &D::GetDeviceType>(state);
    Function<"IsDouyinIDE", &D::IsDouyinIDE>(state);
    Function<"JudgeDevicePerformance", &D::JudgeDevicePerformance>(state);
    Function<"GetDYVersion", &D::GetDYVersion>(state);
    Function<"IDYVersionGreaterOrEqual", &D::IDYVersionGreaterOrEqual>(state);
    Function<"IsSdkVersionGreaterOrEqual", &D::IsSdkVersionGreaterOrEqual>(state);
    Function<"GetOperationSystem", &D::GetOperationSystem>(state);
    Function<"IsSupportVideoPlayer", &D::IsSupportVideoPlayer>(state);
    Function<"IsDouyinHost", &D::IsDouyinHost>(state);
    Function<"IsSupportSideBar", &D::IsSupportSideBar>(state);
    Function<"RestartProgram", &D::RestartProgram>(state);
    Function<"ClearCacheAndRestart", &D::ClearCacheAndRestart>(state);
    Function<"TriggerGC", &D::TriggerGC>(state);
    Function<"Vibrate", &D::Vibrate>(state);
    Function<"EnableMultiTouch", &D::EnableMultiTouch>(state);
    Function<"SetTargetFrameRate", &D::SetTargetFrameRate>(state);
    Function<"SetDevicePixelRatio", &D::SetDevicePixelRatio>(state);
    Function<"SetShareMenuVisible", &D::SetShareMenuVisible>(state);
    Function<"OffShareAppMessage", &D::OffShareAppMessage>(state);
    Function<"OffFeedStatusChange", &D::OffFeedStatusChange>(state);
    Function<"NavigateToScene", &D::NavigateToScene>(state);
    Function<"NavigateToMiniProgram", &D::NavigateToMiniProgram>(state);
    Function<"OpenCustomerServices", &D::OpenCustomerServices>(state);
    Function<"Subscribe", &D::Subscribe>(state);
    Function<"ShareAppMessage", &D::ShareAppMessage>(state);
    Function<"ShareWithTemplate", &D::ShareWithTemplate>(state);
    Function<"OnShareAppMessage", &D::OnShareAppMessage>(state);
    Function<"SaveTexture", &D::SaveTexture>(state);
    SaveFile<DYSdk, "Sdk.DouYin.DYSdk.SaveFile">(state);
    Function<"SaveFileAsync", &D::SaveFileAsync>(state);
    Function<"Authorize", &D::Authorize>(state);
    Function<"OpenAwemeUserProfile", &D::OpenAwemeUserProfile>(state);
    Function<"CheckFollowAwemeState", &D::CheckFollowAwemeState>(state);
    Function<"AddShortcut", &D::AddShortcut>(state);
    Function<"CheckShortcut", &D::CheckShortcut>(state);
    Function<"ReportScene", &D::ReportScene>(state);
    Function<"ReqeustFeedSubscribe", &D::ReqeustFeedSubscribe>(state);
    Function<"CheckFeedSubscribeStatus", &D::CheckFeedSubscribeStatus>(state);
    Function<"OnFeedStatusChange", &D::OnFeedStatusChange>(state);
    // StoreFeedData and StoreFeedData2 have separate script names, so the script picks the variant
    // by name and no ordered overload list is needed, unlike SaveFile.
    Function<"StoreFeedData", &D::StoreFeedData>(state);
    Function<"StoreFeedData2", &D::StoreFeedData2>(state);
    Function<"GetFeedData", &D::GetFeedData>(state);
    Function<"ScanQRCode", &D::ScanQRCode>(state);
    Function<"JoinGroup", &D::JoinGroup>(state);
    Function<"SetImRankData", &D::SetImRankData>(state);
    Function<"GetImRankData", &D::GetImRankData>(state);
    Function<"GetImRankList", &D::GetImRankList>(state);
    Constructor<DYSdk>(state);
    Static<"OpenId", &D::OpenId>(state);
    Static<"UnionId", &D::UnionId>(state);
    // Registered by hand because Static would expose the field as DYEmptyEvent. The pair of
    // functions shows it as the plain event and checks the real type when a script assigns to it.
    state.RegVar("OnMiniGameShowHandler", LuaInterface::LuaMember<&GetDYShowHandler>,
                 LuaInterface::LuaMember<&SetDYShowHandler>);
    StaticReadOnly<"BASIC_SDK_VER_SUPPORT_FROM", &D::BASIC_SDK_VER_SUPPORT_FROM>(state);
    // These properties are given a getter and no setter, so this registration offers scripts no
    // way to write them. Compare DYVideoRecorder's Enable, which passes both accessors.
    StaticProperty<"onShowParams", &D::onShowParams>(state);
    StaticProperty<"onShowLaunchFrom", &D::onShowLaunchFrom>(state);
    StaticProperty<"onShowLocation", &D::onShowLocation>(state);
    StaticProperty<"cacheIsSupportSideBar", &D::cacheIsSupportSideBar>(state);
    state.EndClass();
}

// Builds the opener of a preload entry. The member function and module name are template arguments
// because a plain Lua C function pointer can't carry data of its own. BindSdkMiniGame has closed
// its modules by the time an opener runs, so the opener enters them again: with "Wechat" it opens
// Sdk, then Wechat, registers the class, and closes both.
template <void (*Members)(LuaInterface::LuaState&), LuaName Module>
int OpenInSdkModule(lua_State* L) {
    // The state is found from the raw Lua pointer, so L must belong to a LuaState; the result is
    // dereferenced at once.
    LuaInterface::LuaState& state = *LuaInterface::LuaState::Get(L);
    state.BeginModule("Sdk");
    state.BeginModule(Module.c_str());
    Members(state);
    // The two closing calls match the two BeginModule calls above, innermost first. One too few
    // would leave a module open, and whatever is registered next would land inside it.
    state.EndModule();
    state.EndModule();
    return 0;
}

// Run by OpenInSdkModule and not at start, so the class is registered when its preload entry is
// opened. It relies on the opener to have entered Sdk.Wechat.
void WxLanuchInfoMembers(LuaInterface::LuaState& state) {
    using I = WxLanuchInfo;
    state.BeginClass<WxLanuchInfo>("WxLanuchInfo", kRoot);
    Method<"TryGetQuery", &I::TryGetQuery>(state);
    Method<"HasQuery", &I::HasQuery>(state);
    Method<"GetScene", &I::GetScene>(state);
    Method<"GetShareTicket", &I::GetShareTicket>(state);
    Method<"HasChatType", &I::HasChatType>(state);
    Method<"GetChatType", &I::GetChatType>(state);
    Method<"GetRefAppId", &I::GetRefAppId>(state);
    Method<"GetRefExtraData", &I::GetRefExtraData>(state);
    Method<"HasRefExtraData", &I::HasRefExtraData>(state);
    Method<"GetLiveStreamerOpenId", &I::GetLiveStreamerOpenId>(state);
    Method<"GetLiveFeedId", &I::GetLiveFeedId>(state);
    Constructor<WxLanuchInfo>(state);
    state.EndClass();
}

// The counterpart for Sdk.DouYin, also run through OpenInSdkModule. It has its own member list
// because the two launch records differ: TryGetReference and GetLaunchFrom, for example, are
// registered here and not for WxLanuchInfo.
void DYLanuchInfoMembers(LuaInterface::LuaState& state) {
    using I = DYLanuchInfo;
    state.BeginClass<DYLanuchInfo>("DYLanuchInfo", kRoot);
    Method<"TryGetQuery", &I::TryGetQuery>(state);
    Method<"TryGetReference", &I::TryGetReference>(state);
    Method<"GetExtraData", &I::GetExtraData>(state);
    Method<"HasQuery", &I::HasQuery>(state);
    Method<"HasReference", &I::HasReference>(state);
    Method<"HasExtraData", &I::HasExtraData>(state);
    Method<"GetScene", &I::GetScene>(state);
    Method<"GetLaunchFrom", &I::GetLaunchFrom>(state);
    Method<"GetLocation", &I::GetLocation>(state);
    Method<"GetShareTicket", &I::GetShareTicket>(state);
    Method<"GetGroupId", &I::GetGroupId>(state);
    Method<"GetPath", &I::GetPath>(state);
    Method<"GetSubScene", &I::GetSubScene>(state);
    Method<"GetIsSticky", &I::GetIsSticky>(state);
    Constructor<DYLanuchInfo>(state);
    state.EndClass();
}

// Recording is driven through class-level functions, so scripts call StartRecord or GetRecordState
// on the class itself and need no instance.
void DYVideoRecorderMembers(LuaInterface::LuaState& state) {
    using R = DYVideoRecorder;
    state.BeginClass<DYVideoRecorder>("DYVideoRecorder", kRoot);
    Function<"StartRecord", &R::StartRecord>(state);
    Function<"StopRecord", &R::StopRecord>(state);
    Function<"ShareVideo", &R::ShareVideo>(state);
    Function<"SetDefaultBGM", &R::SetDefaultBGM>(state);
    Function<"SetKeyFrameInterval", &R::SetKeyFrameInterval>(state);
    Function<"GetRecordState", &R::GetRecordState>(state);
    Function<"GetShareState", &R::GetShareState>(state);
    Function<"GetRecordDuration", &R::GetRecordDuration>(state);
    Constructor<DYVideoRecorder>(state);
    StaticProperty<"Enable", &R::Enable, &R::set_Enable>(state);
    state.EndClass();
}

} // namespace

// Registers in two ways: the facades at once, the three preload types by handing over an opener to
// run later. A new class belongs in the first group if scripts must find it without asking for it
// by name.
void BindSdkMiniGame(LuaInterface::LuaState& state) {
    state.BeginModule("Sdk");
    state.BeginModule("Wechat");
    BindWXSdk(state);
    BindWXVedio(state);
    // Wechat has to be closed before DouYin is opened. Otherwise DouYin would be nested as
    // Sdk.Wechat.DouYin instead of standing beside it.
    state.EndModule();
    state.BeginModule("DouYin");
    BindDYSdk(state);
    state.EndModule();
    state.EndModule();
    // The entry name must agree with the path the opener builds: "Sdk", then the module argument
    // "Wechat", then the class name given in WxLanuchInfoMembers. Those strings stand in three
    // places and nothing here compares them, so change them together.
    state.AddPreLoad<WxLanuchInfo>("Sdk.Wechat.WxLanuchInfo",
                                   LuaInterface::LuaGuard<&OpenInSdkModule<&WxLanuchInfoMembers, "Wechat">>);
    state.AddPreLoad<DYLanuchInfo>("Sdk.DouYin.DYLanuchInfo",
                                   LuaInterface::LuaGuard<&OpenInSdkModule<&DYLanuchInfoMembers, "DouYin">>);
    state.AddPreLoad<DYVideoRecorder>("Sdk.DouYin.DYVideoRecorder",
                                      LuaInterface::LuaGuard<&OpenInSdkModule<&DYVideoRecorderMembers, "DouYin">>);
}

} // namespace LuaFramework::Bindings
