// CustomSdk.GmeVoiceService as scripts see it: every operation of the voice
// service (TryGetRoomType with its out placeholder: the result, then the
// room type), New, and the properties with the four callbacks. Texts take
// nil. Registering also installs the release of the Lua functions behind
// replaced callbacks (LuaUtil.Dispose), which the service can't reach.
//
// GetAuthBuffer stays out: the buffer is signed with the voice key and is
// as secret as the key, and the game never needs it.

#include "luabind/BindingSupport.h"
#include "luabind/ModuleBindings.h"

#include "startup/lua/LuaUtil.h"

#include "client/sdk/GmeVoiceService.h"
#include "client/sdk/ISdkService.h"
#include "client/sdk/VoiceCallbackRelease.h"

#include "luart/LuaOutParam.h"

#include <cstdint>
#include <memory>

namespace LuaFramework::Bindings {

namespace {

using CustomSdk::GmeVoiceService;

class LuaVoiceCallbackRelease final : public CustomSdk::IVoiceCallbackRelease {
public:
    void Dispose(const CustomSdk::EnterRoomCallback& callback) override { LuaUtil::Dispose(callback); }
    void Dispose(const CustomSdk::ExitRoomCallback& callback) override { LuaUtil::Dispose(callback); }
    void Dispose(const CustomSdk::AudioMembersCallback& callback) override { LuaUtil::Dispose(callback); }
    void Dispose(const CustomSdk::RoomTypeChangedCallback& callback) override { LuaUtil::Dispose(callback); }
};

int TryGetRoomType(lua_State* L) {
    LuaInterface::LuaCheckArgCount(L, 2);
    GmeVoiceService& self = detail::Self<GmeVoiceService>(L);
    LuaInterface::LuaOut<int32_t> roomType;
    const bool ok = self.TryGetRoomType(roomType.Value);
    return LuaInterface::LuaReturn(L, ok, roomType);
}

} // namespace

void BindGmeVoiceService(LuaInterface::LuaState& state) {
    CustomSdk::VoiceCallbackRelease::Set(std::make_shared<LuaVoiceCallbackRelease>());

    using S = GmeVoiceService;
    state.BeginClass<S, CustomSdk::ISdkService>("GmeVoiceService");
    Method<"Init", &S::Init>(state);
    Method<"Uninit", &S::Uninit>(state);
    Method<"EnterRoom", &S::EnterRoom>(state);
    Method<"ExitRoom", &S::ExitRoom>(state);
    Method<"IsRoomEntered", &S::IsRoomEntered>(state);
    Method<"GetRoomId", &S::GetRoomId>(state);
    Custom<"TryGetRoomType", &TryGetRoomType>(state);
    Method<"ChangeRoomType", &S::ChangeRoomType>(state);
    Method<"EnableMic", &S::EnableMic>(state);
    Method<"EnableSpeaker", &S::EnableSpeaker>(state);
    Method<"EnableAudioSend", &S::EnableAudioSend>(state);
    Method<"EnableAudioRecv", &S::EnableAudioRecv>(state);
    Method<"IsMicOn", &S::IsMicOn>(state);
    Method<"IsSpeakerOn", &S::IsSpeakerOn>(state);
    Method<"IsAudioSendEnabled", &S::IsAudioSendEnabled>(state);
    Method<"IsAudioRecvEnabled", &S::IsAudioRecvEnabled>(state);
    Method<"GetMicLevel", &S::GetMicLevel>(state);
    Method<"GetSpeakerLevel", &S::GetSpeakerLevel>(state);
    Method<"GetMicVolume", &S::GetMicVolume>(state);
    Method<"GetSpeakerVolume", &S::GetSpeakerVolume>(state);
    Method<"SetMicVolume", &S::SetMicVolume>(state);
    Method<"SetSpeakerVolume", &S::SetSpeakerVolume>(state);
    Method<"AddAudioBlackList", &S::AddAudioBlackList>(state);
    Method<"RemoveAudioBlackList", &S::RemoveAudioBlackList>(state);
    Method<"GetSDKVersion", &S::GetSDKVersion>(state);
    Method<"SetLogLevel", &S::SetLogLevel>(state);
    Method<"GetRoomMemberVoiceTime", &S::GetRoomMemberVoiceTime>(state);
    Method<"GetRoomMemberVoiceCount", &S::GetRoomMemberVoiceCount>(state);
    Method<"RemoveAllCallbacks", &S::RemoveAllCallbacks>(state);
    Method<"OnDestroy", &S::OnDestroy>(state);
    Method<"OnFrame", &S::OnFrame>(state);
    Method<"OnPause", &S::OnPause>(state);
    Method<"OnResume", &S::OnResume>(state);
    Constructor<S>(state);
    Property<"Initialized", &S::Initialized, &S::set_Initialized>(state);
    Property<"IsRoomEntering", &S::IsRoomEntering, &S::set_IsRoomEntering>(state);
    Property<"OpenId", &S::OpenId, &S::set_OpenId>(state);
    Property<"OnEnterRoomCall", &S::OnEnterRoomCall, &S::set_OnEnterRoomCall>(state);
    Property<"OnExitRoomCall", &S::OnExitRoomCall, &S::set_OnExitRoomCall>(state);
    Property<"OnAudioMembersCall", &S::OnAudioMembersCall, &S::set_OnAudioMembersCall>(state);
    Property<"OnRoomTypeChangedCall", &S::OnRoomTypeChangedCall, &S::set_OnRoomTypeChangedCall>(state);
    state.EndClass();
}

} // namespace LuaFramework::Bindings
