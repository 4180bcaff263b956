#pragma once
// KilnEngine::Voice::IVoiceAudioControl: the voice-chat SDK's audio
// control: microphone, speaker, sending and receiving switches, levels,
// volumes and the per-member audio block list. Switches and setters answer a
// VoiceResult. Main thread only.

#include <cstdint>
#include <string>

namespace KilnEngine::Voice {

class IVoiceAudioControl {
public:
    virtual ~IVoiceAudioControl() = default;

    virtual int32_t EnableMic(bool on) = 0;
    virtual int32_t EnableSpeaker(bool on) = 0;
    virtual int32_t EnableAudioSend(bool on) = 0;
    virtual int32_t EnableAudioRecv(bool on) = 0;
    // 1 = on, 0 = off.
    virtual int32_t GetMicState() const = 0;
    virtual int32_t GetSpeakerState() const = 0;
    virtual bool IsAudioSendEnabled() const = 0;
    virtual bool IsAudioRecvEnabled() const = 0;

    // The current signal levels.
    virtual int32_t GetMicLevel() const = 0;
    virtual int32_t GetSpeakerLevel() const = 0;
    // kMinVolume..kMaxVolume.
    virtual int32_t GetMicVolume() const = 0;
    virtual int32_t GetSpeakerVolume() const = 0;
    virtual int32_t SetMicVolume(int32_t volume) = 0;
    virtual int32_t SetSpeakerVolume(int32_t volume) = 0;

    // Members on the block list are not heard by this client.
    virtual int32_t AddAudioBlackList(const std::string& openId) = 0;
    virtual int32_t RemoveAudioBlackList(const std::string& openId) = 0;
};

} // namespace KilnEngine::Voice
