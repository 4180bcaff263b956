#pragma once
// KilnEngine::Voice::FakeVoiceChatSdk: a scriptable stand-in of the
// voice-chat SDK, behaving as the voice service expects of the real one:
//
// - Signing in takes a non-empty application id and user id; the room,
//   switches and block list need a signed-in SDK (else NotInitialised).
// - EnterRoom takes a non-empty room id and buffer and answers at once; the
//   outcome follows as the enter-room-complete event, which also enters the
//   room. With AcceptAuthKey set, a buffer other than the one the key signs
//   for (the signed-in application and user, the room) completes with
//   AuthFailed. ExitRoom leaves at once; its event follows.
// - Events are queued and raised only inside Poll, in order; events caused
//   from a handler (an ExitRoom inside the enter-room callback) wait for the
//   next poll, and a Poll inside a handler raises nothing. When a handler
//   throws, the events after it stay queued for the next poll.
// - SetResult makes every later call of an operation answer the given code
//   and do nothing, except NotFullyUpdated for Init, which signs in.
// - The authentication buffer is HMAC-SHA-256 under the key over
//   "<appId>|<roomId>|<openId>", so tests can predict it and the key never
//   appears in it. Calls are recorded without the key or the buffer.
//
// Main thread only.

#include "platform/voice/IVoiceChatSdk.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace KilnEngine::Voice {

class FakeVoiceChatSdk final : public IVoiceChatSdk, public IVoiceRoom, public IVoiceAudioControl {
public:
    enum class Op {
        Init,
        Uninit,
        Pause,
        Resume,
        EnterRoom,
        ExitRoom,
        SetLogLevel,
        ChangeRoomType,
        EnableMic,
        EnableSpeaker,
        EnableAudioSend,
        EnableAudioRecv,
        SetMicVolume,
        SetSpeakerVolume,
        AddAudioBlackList,
        RemoveAudioBlackList,
    };
    static constexpr const char* kDefaultVersion = "KilnVoice 2.4.0";
    static constexpr int32_t kDefaultVolume = 100;

    static std::vector<uint8_t> ExpectedAuthBuffer(int32_t appId, const std::string& roomId, const std::string& openId,
                                                   const std::string& authKey);

    // --- scripting ---
    void SetResult(Op op, int32_t code) { m_Results[op] = code; }
    void ClearResult(Op op) { m_Results.erase(op); }
    // The code (and text) the next entries complete with; Success by default.
    void SetEnterRoomOutcome(int32_t code, std::string info = {});
    void AcceptAuthKey(std::string authKey) { m_AuthKey = std::move(authKey); }
    // Puts the SDK in a room at once, without events (signed in as needed).
    void SetRoomEntered(std::string roomId, int32_t roomType);
    // The levels read while the microphone or speaker is on (0 while off).
    void SetMicLevel(int32_t level) { m_MicLevel = level; }
    void SetSpeakerLevel(int32_t level) { m_SpeakerLevel = level; }
    void SetVersion(std::string version) { m_Version = std::move(version); }
    void SetBlockList(std::set<std::string> openIds) { m_BlockList = std::move(openIds); }

    // Events for the next poll. Count defaults to the list's size.
    void QueueEndpointsUpdated(int32_t eventId, std::vector<std::string> openIds);
    void QueueEndpointsUpdated(int32_t eventId, int32_t count, std::vector<std::string> openIds);
    // Leaves the room when raised.
    void QueueRoomDisconnected(int32_t code, std::string info);
    void QueueRoomTypeChanged(int32_t roomType);

    // --- inspection ---
    // "Init(1400123,alice)", "EnterRoom(r1,2)", ... in call order; polls are only counted.
    const std::vector<std::string>& Calls() const noexcept { return m_Calls; }
    void ClearCalls() { m_Calls.clear(); }
    int PollCount() const noexcept { return m_PollCount; }
    size_t PendingEvents() const noexcept { return m_Queue.size(); }
    bool IsInitialised() const noexcept { return m_Initialised; }
    bool IsPaused() const noexcept { return m_Paused; }
    const std::vector<uint8_t>& LastAuthBuffer() const noexcept { return m_LastAuthBuffer; }
    const std::set<std::string>& BlockList() const noexcept { return m_BlockList; }
    int32_t LogLevelWrite() const noexcept { return m_LogLevelWrite; }
    int32_t LogLevelPrint() const noexcept { return m_LogLevelPrint; }
    // Handlers subscribed over the five events.
    size_t HandlerCount() const;

    // --- IVoiceChatSdk ---
    int32_t Init(const std::string& appId, const std::string& openId) override;
    int32_t Uninit() override;
    int32_t Poll() override;
    int32_t Pause() override;
    int32_t Resume() override;
    int32_t EnterRoom(const std::string& roomId, int32_t roomType, const std::vector<uint8_t>& authBuffer) override;
    int32_t ExitRoom() override;
    bool IsRoomEntered() const override { return m_InRoom; }
    std::string GetSDKVersion() const override { return m_Version; }
    int32_t SetLogLevel(int32_t levelWrite, int32_t levelPrint) override;
    IVoiceRoom& Room() override { return *this; }
    IVoiceAudioControl& AudioControl() override { return *this; }
    VoiceChatEvents& Events() override { return m_Events; }
    std::vector<uint8_t> GenAuthBuffer(int32_t appId, const std::string& roomId, const std::string& openId,
                                       const std::string& authKey) override;

    // --- IVoiceRoom ---
    std::string GetRoomId() const override { return m_InRoom ? m_RoomId : std::string(); }
    int32_t GetRoomType() const override { return m_InRoom ? m_RoomType : 0; }
    int32_t ChangeRoomType(int32_t roomType) override;

    // --- IVoiceAudioControl ---
    int32_t EnableMic(bool on) override;
    int32_t EnableSpeaker(bool on) override;
    int32_t EnableAudioSend(bool on) override;
    int32_t EnableAudioRecv(bool on) override;
    int32_t GetMicState() const override { return m_MicOn ? 1 : 0; }
    int32_t GetSpeakerState() const override { return m_SpeakerOn ? 1 : 0; }
    bool IsAudioSendEnabled() const override { return m_SendOn; }
    bool IsAudioRecvEnabled() const override { return m_RecvOn; }
    int32_t GetMicLevel() const override { return m_MicOn ? m_MicLevel : 0; }
    int32_t GetSpeakerLevel() const override { return m_SpeakerOn ? m_SpeakerLevel : 0; }
    int32_t GetMicVolume() const override { return m_MicVolume; }
    int32_t GetSpeakerVolume() const override { return m_SpeakerVolume; }
    int32_t SetMicVolume(int32_t volume) override;
    int32_t SetSpeakerVolume(int32_t volume) override;
    int32_t AddAudioBlackList(const std::string& openId) override;
    int32_t RemoveAudioBlackList(const std::string& openId) override;

private:
    // Records the call; the scripted code when one is set.
    std::optional<int32_t> Begin(Op op, std::string call);
    int32_t Switch(Op op, const char* name, bool on, bool& target);
    int32_t Volume(Op op, const char* name, int32_t volume, int32_t& target);
    void LeaveRoom();

    VoiceChatEvents m_Events;
    std::deque<std::function<void()>> m_Queue;
    bool m_Delivering = false;
    int m_PollCount = 0;

    std::map<Op, int32_t> m_Results;
    int32_t m_EnterCode = 0;
    std::string m_EnterInfo;
    std::optional<std::string> m_AuthKey;
    std::vector<std::string> m_Calls;
    std::vector<uint8_t> m_LastAuthBuffer;

    bool m_Initialised = false;
    bool m_Paused = false;
    std::string m_AppId;
    std::string m_OpenId;
    bool m_InRoom = false;
    std::string m_RoomId;
    int32_t m_RoomType = 0;
    std::string m_Version = kDefaultVersion;
    int32_t m_LogLevelWrite = 0;
    int32_t m_LogLevelPrint = 0;

    bool m_MicOn = false;
    bool m_SpeakerOn = false;
    bool m_SendOn = false;
    bool m_RecvOn = false;
    int32_t m_MicLevel = 0;
    int32_t m_SpeakerLevel = 0;
    int32_t m_MicVolume = kDefaultVolume;
    int32_t m_SpeakerVolume = kDefaultVolume;
    std::set<std::string> m_BlockList;
};

} // namespace KilnEngine::Voice
