/*
 * One object plays all three SDK roles: it is the context, and it hands itself out as the room and
 * the audio control. Reads are answered inline with fixed values, and operations are defined in
 * the source file. Its only data member is the event set, which callers can subscribe to as with
 * any other SDK.
 */
#pragma once
// KilnEngine::Voice::UnavailableVoiceChatSdk: the voice-chat SDK of a build
// that has none. Every operation fails with VoiceResult::Unavailable (so
// signing in fails), no room is ever entered, reads give 0 or "", no event
// is ever raised and no authentication buffer is made.

#include "platform/voice/IVoiceChatSdk.h"

namespace KilnEngine::Voice {

// The room and audio bases are private, so outside code cannot convert this class to them directly
// and goes through Room() and AudioControl().
class UnavailableVoiceChatSdk final : public IVoiceChatSdk, private IVoiceRoom, private IVoiceAudioControl {
public:
    int32_t Init(const std::string& appId, const std::string& openId) override;
    int32_t Uninit() override;
    int32_t Poll() override;
    int32_t Pause() override;
    int32_t Resume() override;
    int32_t EnterRoom(const std::string& roomId, int32_t roomType, const std::vector<uint8_t>& authBuffer) override;
    int32_t ExitRoom() override;
    bool IsRoomEntered() const override { return false; }
    std::string GetSDKVersion() const override { return {}; }
    int32_t SetLogLevel(int32_t levelWrite, int32_t levelPrint) override;
    // The conversion to the private base is allowed inside the class. The reference is valid only
    // as long as this object lives.
    IVoiceRoom& Room() override { return *this; }
    IVoiceAudioControl& AudioControl() override { return *this; }
    VoiceChatEvents& Events() override { return m_Events; }
    std::vector<uint8_t> GenAuthBuffer(int32_t appId, const std::string& roomId, const std::string& openId,
                                       const std::string& authKey) override;

private:
    // Private here, yet callable through IVoiceRoom, because access is checked on the type the
    // call is made through.
    std::string GetRoomId() const override { return {}; }
    int32_t GetRoomType() const override { return 0; }
    int32_t ChangeRoomType(int32_t roomType) override;

    int32_t EnableMic(bool on) override;
    int32_t EnableSpeaker(bool on) override;
    int32_t EnableAudioSend(bool on) override;
    int32_t EnableAudioRecv(bool on) override;
    int32_t GetMicState() const override { return 0; }
    int32_t GetSpeakerState() const override { return 0; }
    bool IsAudioSendEnabled() const override { return false; }
    bool IsAudioRecvEnabled() const override { return false; }
    int32_t GetMicLevel() const override { return 0; }
    int32_t GetSpeakerLevel() const override { return 0; }
    // Stays 0 whatever is set, since the volume setters fail and store nothing.
    int32_t GetMicVolume() const override { return 0; }
    int32_t GetSpeakerVolume() const override { return 0; }
    int32_t SetMicVolume(int32_t volume) override;
    int32_t SetSpeakerVolume(int32_t volume) override;
    int32_t AddAudioBlackList(const std::string& openId) override;
    int32_t RemoveAudioBlackList(const std::string& openId) override;

    // Exists so that Events() can return a real reference and subscribing needs no special case.
    VoiceChatEvents m_Events;
};

} // namespace KilnEngine::Voice
