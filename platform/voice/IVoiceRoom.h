#pragma once
// KilnEngine::Voice::IVoiceRoom: the voice-chat SDK's room object. Main
// thread only.

#include <cstdint>
#include <string>

namespace KilnEngine::Voice {

class IVoiceRoom {
public:
    virtual ~IVoiceRoom() = default;

    // "" when no room is entered.
    virtual std::string GetRoomId() const = 0;
    // 0 when no room is entered.
    virtual int32_t GetRoomType() const = 0;
    // A VoiceResult; the room-type-changed event follows on success.
    virtual int32_t ChangeRoomType(int32_t roomType) = 0;
};

} // namespace KilnEngine::Voice
