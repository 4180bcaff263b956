#pragma once
// KilnEngine::Voice::IVoiceChatSdk: the voice-chat SDK's process-wide
// context as the voice service uses it: sign-in, the poll that raises the
// SDK's events, pause and resume, entering and leaving rooms, the version
// and log levels, its room and audio-control objects and the
// authentication-buffer generator. Operations answer a VoiceResult.
//
// The real SDK is a native library outside this program; a target installs
// its adapter through VoiceChatSdkSource. Main thread only; events are
// raised only inside Poll.

#include "platform/voice/IVoiceAudioControl.h"
#include "platform/voice/IVoiceRoom.h"
#include "platform/voice/VoiceChatEvents.h"

#include <cstdint>
#include <string>
#include <vector>

namespace KilnEngine::Voice {

class IVoiceChatSdk {
public:
    virtual ~IVoiceChatSdk() = default;

    // Success or NotFullyUpdated mean signed in.
    virtual int32_t Init(const std::string& appId, const std::string& openId) = 0;
    virtual int32_t Uninit() = 0;
    // Raises the events that came in since the last poll.
    virtual int32_t Poll() = 0;
    virtual int32_t Pause() = 0;
    virtual int32_t Resume() = 0;

    // The outcome follows as the enter-room-complete event.
    virtual int32_t EnterRoom(const std::string& roomId, int32_t roomType, const std::vector<uint8_t>& authBuffer) = 0;
    // The exit-room-complete event follows on success.
    virtual int32_t ExitRoom() = 0;
    virtual bool IsRoomEntered() const = 0;

    virtual std::string GetSDKVersion() const = 0;
    // VoiceLogLevel values: what goes to the SDK's log file, what it prints.
    virtual int32_t SetLogLevel(int32_t levelWrite, int32_t levelPrint) = 0;

    virtual IVoiceRoom& Room() = 0;
    virtual IVoiceAudioControl& AudioControl() = 0;
    virtual VoiceChatEvents& Events() = 0;

    // The ticket EnterRoom presents. It is signed with authKey, so it is a
    // secret as the key is: neither goes to a log. Empty when it cannot be made.
    virtual std::vector<uint8_t> GenAuthBuffer(int32_t appId, const std::string& roomId, const std::string& openId,
                                               const std::string& authKey) = 0;
};

} // namespace KilnEngine::Voice
