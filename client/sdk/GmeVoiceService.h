#pragma once
// CustomSdk::GmeVoiceService: voice chat for the Lua game, offered to the
// locator under the provider "GME" on every platform. It signs a user in to
// the voice-chat SDK, enters and leaves rooms, switches microphone,
// speaker, sending and receiving, reads and sets levels and volumes, blocks
// single members for this client, keeps a talk-time account per member and
// hands the SDK's room events to the Lua game's callbacks.
//
// The SDK is the one VoiceChatSdkSource gives when the service is made (it
// fails every call on a build without one). The locator's frame notice
// polls it, and the SDK raises its events only during that poll, so every
// callback runs on the main thread inside the locator's frame pass; a
// callback may call back into the service (what it causes arrives in the
// next poll).
//
// SDK failures come back only as false; nothing is logged, so neither the
// authentication key nor the buffer signed with it ever reach a log. A
// non-numeric application id given to EnterRoom throws
// System::FormatException before anything changed. The service keeps no
// room state of its own: it asks the SDK each time. Main thread only.

#include "client/sdk/GmeVoiceCallbacks.h"
#include "client/sdk/ISdkService.h"
#include "client/sdk/IVoiceService.h"
#include "platform/voice/IVoiceChatSdk.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace CustomSdk {

class GmeVoiceService : public IVoiceService, public ISdkService {
public:
    static constexpr const char* TypeName = "CustomSdk.GmeVoiceService";
    static constexpr const char* Provider = "GME";

    using Text = std::optional<std::string>;

    // Over the installed SDK.
    GmeVoiceService();
    explicit GmeVoiceService(std::shared_ptr<KilnEngine::Voice::IVoiceChatSdk> sdk);
    ~GmeVoiceService() override;
    GmeVoiceService(const GmeVoiceService&) = delete;
    GmeVoiceService& operator=(const GmeVoiceService&) = delete;

    bool Initialized() const noexcept { return m_Initialized; }
    void set_Initialized(bool value) noexcept { m_Initialized = value; }
    // Set by EnterRoom before it asks the SDK, cleared by the enter-room
    // completion (it stays set after an EnterRoom whose SDK call failed).
    bool IsRoomEntering() const noexcept { return m_IsRoomEntering; }
    void set_IsRoomEntering(bool value) noexcept { m_IsRoomEntering = value; }
    // The user signed in; null when none.
    const Text& OpenId() const noexcept { return m_OpenId; }
    void set_OpenId(Text value) { m_OpenId = std::move(value); }

    // Setting a callback first releases the Lua function behind the one it
    // replaces.
    const EnterRoomCallback& OnEnterRoomCall() const noexcept { return m_OnEnterRoomCall; }
    void set_OnEnterRoomCall(EnterRoomCallback callback);
    const ExitRoomCallback& OnExitRoomCall() const noexcept { return m_OnExitRoomCall; }
    void set_OnExitRoomCall(ExitRoomCallback callback);
    const AudioMembersCallback& OnAudioMembersCall() const noexcept { return m_OnAudioMembersCall; }
    void set_OnAudioMembersCall(AudioMembersCallback callback);
    const RoomTypeChangedCallback& OnRoomTypeChangedCall() const noexcept { return m_OnRoomTypeChangedCall; }
    void set_OnRoomTypeChangedCall(RoomTypeChangedCallback callback);

    // False for a null or empty argument; true at once when this user is
    // signed in already; otherwise signs out and in again. authKey is only
    // checked for emptiness here.
    bool Init(const Text& appId, const Text& authKey, const Text& openId);
    // True when not signed in; otherwise leaves the room and signs out.
    bool Uninit();
    // Leaves a room already entered and asks to enter roomId; the outcome
    // arrives as OnEnterRoomCall. False for a null or empty argument or
    // before a successful Init.
    bool EnterRoom(const Text& appId, const Text& authKey, const Text& roomId, int32_t roomType);
    // True at once when no room is entered.
    bool ExitRoom();
    bool IsRoomEntered(const Text& roomId) const;
    std::string GetRoomId() const;
    // True when the room type is not 0.
    bool TryGetRoomType(int32_t& roomType) const;
    bool ChangeRoomType(int32_t roomType);

    bool EnableMic(bool value);
    bool EnableSpeaker(bool value);
    bool EnableAudioSend(bool value);
    bool EnableAudioRecv(bool value);
    bool IsMicOn() const;
    bool IsSpeakerOn() const;
    bool IsAudioSendEnabled() const;
    bool IsAudioRecvEnabled() const;
    int32_t GetMicLevel() const;
    int32_t GetSpeakerLevel() const;
    int32_t GetMicVolume() const;
    int32_t GetSpeakerVolume() const;
    bool SetMicVolume(int32_t value);
    bool SetSpeakerVolume(int32_t value);
    bool AddAudioBlackList(const Text& openId);
    bool RemoveAudioBlackList(const Text& openId);

    std::string GetSDKVersion() const;
    void SetLogLevel(int32_t levelWrite, int32_t levelPrint);

    // Seconds the member talked; 0 for a member never heard.
    float GetRoomMemberVoiceTime(const Text& strOpenID) const;
    int32_t GetRoomMemberVoiceCount() const;

    // Releases and clears the four callbacks: enter, exit, audio members,
    // room type.
    void RemoveAllCallbacks();

    // The SDK's ticket for (appId as a 32-bit integer, roomId, openId,
    // authKey). Not for Lua: the buffer is as secret as the key.
    std::vector<uint8_t> GetAuthBuffer(const std::string& appId, const std::string& authKey,
                                       const std::string& openId, const std::string& roomId);

    // Removes the event handlers from the SDK, then RemoveAllCallbacks.
    void OnDestroy() override;
    // Polls the SDK.
    void OnFrame() override;
    void OnPause() override;
    void OnResume() override;

private:
    struct MemberVoiceTime {
        float startedAt = 0.0f; // game clock when the member last started to talk
        float total = 0.0f;     // seconds talked
        bool talking = false;
    };

    void Subscribe();
    void Unsubscribe();
    void OnEnterRoomComplete(int32_t errCode, const std::string& errInfo);
    void OnExitRoomComplete();
    void OnRoomTypeChanged(int32_t roomType);
    void OnEndpointsUpdated(int32_t eventId, int32_t count, const std::vector<std::string>& openIds);
    void SetMemberVoiceTime(const std::vector<std::string>& strOpenIDList, bool isHasVoice);

    std::shared_ptr<KilnEngine::Voice::IVoiceChatSdk> m_Sdk;

    bool m_Initialized = false;
    bool m_IsRoomEntering = false;
    Text m_OpenId;
    std::unordered_map<std::string, MemberVoiceTime> m_DictMemberVoiceTime;
    EnterRoomCallback m_OnEnterRoomCall;
    ExitRoomCallback m_OnExitRoomCall;
    AudioMembersCallback m_OnAudioMembersCall;
    RoomTypeChangedCallback m_OnRoomTypeChangedCall;

    // The handlers as subscribed, so the same entries come off again.
    System::Action<int32_t, const std::string&> m_EnterRoomHandler;
    System::Action<> m_ExitRoomHandler;
    System::Action<int32_t, const std::string&> m_DisconnectHandler;
    System::Action<int32_t> m_RoomTypeHandler;
    System::Action<int32_t, int32_t, const std::vector<std::string>&> m_EndpointsHandler;
    bool m_Subscribed = false;
};

} // namespace CustomSdk
