/*
 * Wraps a voice-chat SDK: calls go straight down to it and their result codes become booleans,
 * while its events come back up through handlers subscribed in the constructor. OnFrame polls the
 * SDK, and the handlers then update the entering flag or the talk-time records before they run the
 * matching Lua callback. Init must succeed before EnterRoom, and Uninit leaves the room before it
 * signs out. Callback slots own Lua functions, so replacing or clearing one goes through a helper
 * that also releases the function.
 */
#include "client/sdk/GmeVoiceService.h"

#include "client/sdk/VoiceCallbackRelease.h"
#include "platform/voice/VoiceChatCodes.h"
#include "platform/voice/VoiceChatSdkSource.h"

#include "kiln/base/Number.h"
#include "kiln/engine/Time.h"

#include <utility>

namespace CustomSdk {

namespace {

namespace Voice = KilnEngine::Voice;

// Lua may pass nil or an empty string; both count as a missing argument.
bool IsNullOrEmpty(const GmeVoiceService::Text& text) { return !text || text->empty(); }

bool Ok(int32_t code) { return code == Voice::VoiceResult::Success; }

// Stores a callback after releasing the Lua function behind the one it
// replaces (unless it is the very same invocation list written back).
template <class Callback>
void Replace(Callback& slot, Callback callback) {
    // The old callback is moved out first, so the slot already holds the new one when the old Lua
    // function is released.
    Callback old = std::move(slot);
    slot = std::move(callback);
    if (old.IsNull()) return;
    // Comparing the addresses of the entries detects the same list being written back; disposing
    // it would release a function the slot still uses.
    if (!slot.IsNull() && &old.Entries() == &slot.Entries()) return;
    VoiceCallbackRelease::Dispose(old);
}

// Empties the slot before disposing, so nothing can reach a callback whose Lua function is being
// released.
template <class Callback>
void Release(Callback& slot) {
    Callback old = std::move(slot);
    // Set explicitly, so that the empty state does not depend on what a move leaves behind.
    slot = nullptr;
    VoiceCallbackRelease::Dispose(old);
}

float GameClock() { return static_cast<float>(KilnEngine::Time::timeAsDouble()); }

} // namespace

GmeVoiceService::GmeVoiceService() : GmeVoiceService(Voice::VoiceChatSdkSource::Get()) {}

// A null argument falls back to the installed SDK. The handlers are built before Subscribe, which
// adds them to the SDK's events.
GmeVoiceService::GmeVoiceService(std::shared_ptr<Voice::IVoiceChatSdk> sdk) : m_Sdk(std::move(sdk)) {
    if (!m_Sdk) m_Sdk = Voice::VoiceChatSdkSource::Get();
    // The handlers capture this, so they must be off the SDK's events before the object dies.
    m_EnterRoomHandler = [this](int32_t errCode, const std::string& errInfo) { OnEnterRoomComplete(errCode, errInfo); };
    m_ExitRoomHandler = [this] { OnExitRoomComplete(); };
    // A lost connection needs nothing of the service: the SDK reports the room as left.
    m_DisconnectHandler = [](int32_t, const std::string&) {};
    m_RoomTypeHandler = [this](int32_t roomType) { OnRoomTypeChanged(roomType); };
    m_EndpointsHandler = [this](int32_t eventId, int32_t count, const std::vector<std::string>& openIds) {
        OnEndpointsUpdated(eventId, count, openIds);
    };
    Subscribe();
}

// Covers a service that goes away without OnDestroy; after OnDestroy the call does nothing.
GmeVoiceService::~GmeVoiceService() { Unsubscribe(); }

void GmeVoiceService::Subscribe() {
    Voice::VoiceChatEvents& events = m_Sdk->Events();
    events.EnterRoomComplete += m_EnterRoomHandler;
    events.ExitRoomComplete += m_ExitRoomHandler;
    events.RoomDisconnected += m_DisconnectHandler;
    events.RoomTypeChanged += m_RoomTypeHandler;
    events.EndpointsUpdated += m_EndpointsHandler;
    m_Subscribed = true;
}

// The flag makes a second call harmless, as both OnDestroy and the destructor come here.
void GmeVoiceService::Unsubscribe() {
    if (!m_Subscribed) return;
    m_Subscribed = false;
    Voice::VoiceChatEvents& events = m_Sdk->Events();
    events.EnterRoomComplete -= m_EnterRoomHandler;
    events.ExitRoomComplete -= m_ExitRoomHandler;
    events.RoomDisconnected -= m_DisconnectHandler;
    events.RoomTypeChanged -= m_RoomTypeHandler;
    events.EndpointsUpdated -= m_EndpointsHandler;
}

void GmeVoiceService::set_OnEnterRoomCall(EnterRoomCallback callback) { Replace(m_OnEnterRoomCall, std::move(callback)); }
void GmeVoiceService::set_OnExitRoomCall(ExitRoomCallback callback) { Replace(m_OnExitRoomCall, std::move(callback)); }
void GmeVoiceService::set_OnAudioMembersCall(AudioMembersCallback callback) {
    Replace(m_OnAudioMembersCall, std::move(callback));
}
void GmeVoiceService::set_OnRoomTypeChangedCall(RoomTypeChangedCallback callback) {
    Replace(m_OnRoomTypeChangedCall, std::move(callback));
}

// The user id alone decides whether an existing sign-in is kept: the same openId returns true
// without a call to the SDK, even with another appId.
bool GmeVoiceService::Init(const Text& appId, const Text& authKey, const Text& openId) {
    if (IsNullOrEmpty(appId) || IsNullOrEmpty(authKey) || IsNullOrEmpty(openId)) return false;
    if (m_Initialized && m_OpenId == openId) return true;
    Uninit();
    // Stored after Uninit, which clears the id of the previous user.
    m_OpenId = openId;
    const int32_t code = m_Sdk->Init(*appId, *openId);
    // NotFullyUpdated also counts as signed in. On any other code the id stays stored, but
    // EnterRoom is still refused because it checks m_Initialized too.
    m_Initialized = code == Voice::VoiceResult::Success || code == Voice::VoiceResult::NotFullyUpdated;
    return m_Initialized;
}

// The room is left while the SDK is still signed in. The local state is cleared before the SDK's
// answer is known, so the service counts as signed out even when this returns false.
bool GmeVoiceService::Uninit() {
    if (!m_Initialized) return true;
    ExitRoom();
    m_Initialized = false;
    m_OpenId.reset();
    return Ok(m_Sdk->Uninit());
}

// True means that the SDK accepted the request, not that the room has been entered.
bool GmeVoiceService::EnterRoom(const Text& appId, const Text& authKey, const Text& roomId, int32_t roomType) {
    if (IsNullOrEmpty(appId) || IsNullOrEmpty(authKey) || IsNullOrEmpty(roomId)) return false;
    if (!m_Initialized || IsNullOrEmpty(m_OpenId)) return false;
    // Parsed first: a bad id reaches the caller with the room and the flag as they were.
    const int32_t appNumber = System::ParseInt32(*appId);
    // The result is not checked, so a failed exit doesn't stop the new request.
    ExitRoom();
    m_IsRoomEntering = true;
    // The ticket is made for the user stored by Init, which is why a missing m_OpenId is refused
    // above.
    const std::vector<uint8_t> buffer = m_Sdk->GenAuthBuffer(appNumber, *roomId, *m_OpenId, *authKey);
    return Ok(m_Sdk->EnterRoom(*roomId, roomType, buffer));
}

bool GmeVoiceService::ExitRoom() {
    if (!m_Sdk->IsRoomEntered()) return true;
    return Ok(m_Sdk->ExitRoom());
}

// The SDK's room is asked for its id only once a room is entered; a null roomId matches no room.
bool GmeVoiceService::IsRoomEntered(const Text& roomId) const {
    return m_Sdk->IsRoomEntered() && roomId && m_Sdk->Room().GetRoomId() == *roomId;
}

std::string GmeVoiceService::GetRoomId() const { return m_Sdk->Room().GetRoomId(); }

bool GmeVoiceService::TryGetRoomType(int32_t& roomType) const {
    // The output is written in both cases, so the caller finds 0 there when this returns false.
    roomType = m_Sdk->Room().GetRoomType();
    return roomType != 0;
}

bool GmeVoiceService::ChangeRoomType(int32_t roomType) { return Ok(m_Sdk->Room().ChangeRoomType(roomType)); }

bool GmeVoiceService::EnableMic(bool value) { return Ok(m_Sdk->AudioControl().EnableMic(value)); }
bool GmeVoiceService::EnableSpeaker(bool value) { return Ok(m_Sdk->AudioControl().EnableSpeaker(value)); }
bool GmeVoiceService::EnableAudioSend(bool value) { return Ok(m_Sdk->AudioControl().EnableAudioSend(value)); }
bool GmeVoiceService::EnableAudioRecv(bool value) { return Ok(m_Sdk->AudioControl().EnableAudioRecv(value)); }
// Only state 1 counts as on; any other value the SDK reports reads as off.
bool GmeVoiceService::IsMicOn() const { return m_Sdk->AudioControl().GetMicState() == 1; }
bool GmeVoiceService::IsSpeakerOn() const { return m_Sdk->AudioControl().GetSpeakerState() == 1; }
bool GmeVoiceService::IsAudioSendEnabled() const { return m_Sdk->AudioControl().IsAudioSendEnabled(); }
bool GmeVoiceService::IsAudioRecvEnabled() const { return m_Sdk->AudioControl().IsAudioRecvEnabled(); }
int32_t GmeVoiceService::GetMicLevel() const { return m_Sdk->AudioControl().GetMicLevel(); }
int32_t GmeVoiceService::GetSpeakerLevel() const { return m_Sdk->AudioControl().GetSpeakerLevel(); }
int32_t GmeVoiceService::GetMicVolume() const { return m_Sdk->AudioControl().GetMicVolume(); }
int32_t GmeVoiceService::GetSpeakerVolume() const { return m_Sdk->AudioControl().GetSpeakerVolume(); }
bool GmeVoiceService::SetMicVolume(int32_t value) { return Ok(m_Sdk->AudioControl().SetMicVolume(value)); }
bool GmeVoiceService::SetSpeakerVolume(int32_t value) { return Ok(m_Sdk->AudioControl().SetSpeakerVolume(value)); }

// A null id is passed on as an empty string, and the SDK's result code decides the answer.
bool GmeVoiceService::AddAudioBlackList(const Text& openId) {
    return Ok(m_Sdk->AudioControl().AddAudioBlackList(openId.value_or(std::string())));
}

bool GmeVoiceService::RemoveAudioBlackList(const Text& openId) {
    return Ok(m_Sdk->AudioControl().RemoveAudioBlackList(openId.value_or(std::string())));
}

std::string GmeVoiceService::GetSDKVersion() const { return m_Sdk->GetSDKVersion(); }

void GmeVoiceService::SetLogLevel(int32_t levelWrite, int32_t levelPrint) { m_Sdk->SetLogLevel(levelWrite, levelPrint); }

// Holds finished spans only: a member who is talking now gains the current span when the stop
// event arrives.
float GmeVoiceService::GetRoomMemberVoiceTime(const Text& strOpenID) const {
    if (!strOpenID) return 0.0f;
    const auto found = m_DictMemberVoiceTime.find(*strOpenID);
    return found == m_DictMemberVoiceTime.end() ? 0.0f : found->second.total;
}

// Counts members with a record, which the first has-audio event creates. Leaving a room or signing
// out removes none, so the count and the totals run on across rooms.
int32_t GmeVoiceService::GetRoomMemberVoiceCount() const { return static_cast<int32_t>(m_DictMemberVoiceTime.size()); }

void GmeVoiceService::RemoveAllCallbacks() {
    Release(m_OnEnterRoomCall);
    Release(m_OnExitRoomCall);
    Release(m_OnAudioMembersCall);
    Release(m_OnRoomTypeChangedCall);
}

// The SDK takes the room id, user id and key in another order than this method. All three are
// strings, so a mix-up would still compile. A non-numeric appId throws, as in EnterRoom.
std::vector<uint8_t> GmeVoiceService::GetAuthBuffer(const std::string& appId, const std::string& authKey,
                                                    const std::string& openId, const std::string& roomId) {
    return m_Sdk->GenAuthBuffer(System::ParseInt32(appId), roomId, openId, authKey);
}

// Events come off first, so no SDK event can arrive while the callbacks are being released.
void GmeVoiceService::OnDestroy() {
    Unsubscribe();
    RemoveAllCallbacks();
}

void GmeVoiceService::OnFrame() { m_Sdk->Poll(); }
void GmeVoiceService::OnPause() { m_Sdk->Pause(); }
void GmeVoiceService::OnResume() { m_Sdk->Resume(); }

void GmeVoiceService::OnEnterRoomComplete(int32_t errCode, const std::string&) {
    // Cleared before the callback runs, so a callback that calls EnterRoom again leaves the flag
    // set for the new attempt.
    m_IsRoomEntering = false;
    // Called through a local copy, because the callback may replace or remove itself in the slot
    // while it runs. The other event methods do the same.
    if (const EnterRoomCallback callback = m_OnEnterRoomCall) callback(Ok(errCode));
}

void GmeVoiceService::OnExitRoomComplete() {
    if (const ExitRoomCallback callback = m_OnExitRoomCall) callback();
}

void GmeVoiceService::OnRoomTypeChanged(int32_t roomType) {
    if (const RoomTypeChangedCallback callback = m_OnRoomTypeChangedCall) callback(roomType);
}

// Only the two audio events pass; any other endpoint event returns before it touches the records
// or Lua.
void GmeVoiceService::OnEndpointsUpdated(int32_t eventId, int32_t count, const std::vector<std::string>& openIds) {
    bool hasAudio = false;
    if (eventId == Voice::VoiceEndpointEvent::MemberHasAudio) {
        hasAudio = true;
    } else if (eventId != Voice::VoiceEndpointEvent::MemberHasNoAudio) {
        return;
    }
    // The records are updated first, so a callback that asks for a member's voice time sees the
    // span that just ended.
    SetMemberVoiceTime(openIds, hasAudio);
    if (const AudioMembersCallback callback = m_OnAudioMembersCall) callback(hasAudio, count, openIds);
}

// A member who starts at 10.0 and stops at 12.5 gains 2.5 seconds. A stop for a member without a
// record is ignored and creates none.
void GmeVoiceService::SetMemberVoiceTime(const std::vector<std::string>& strOpenIDList, bool isHasVoice) {
    // Read once, so all members of one event share the same moment.
    const float now = GameClock();
    for (const std::string& openId : strOpenIDList) {
        const auto found = m_DictMemberVoiceTime.find(openId);
        if (isHasVoice) {
            MemberVoiceTime& record = found != m_DictMemberVoiceTime.end() ? found->second : m_DictMemberVoiceTime[openId];
            record.startedAt = now;
            record.talking = true;
        } else if (found != m_DictMemberVoiceTime.end() && found->second.talking) {
            // A member already silent adds nothing: the span was counted when it ended.
            found->second.total += now - found->second.startedAt;
            // Ends the span, so that a repeated stop event can't add it twice.
            found->second.talking = false;
        }
    }
}

} // namespace CustomSdk
