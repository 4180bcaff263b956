#pragma once
// KilnEngine::Voice::VoiceChatEvents: the events of the voice-chat SDK's
// context. The SDK raises them only from inside its Poll, on the main thread.

#include "kiln/base/Event.h"

#include <cstdint>
#include <string>
#include <vector>

namespace KilnEngine::Voice {

struct VoiceChatEvents {
    // (error code, error text); VoiceResult::Success when the room was entered.
    System::Event<int32_t, const std::string&> EnterRoomComplete;
    System::Event<> ExitRoomComplete;
    // (error code, error text)
    System::Event<int32_t, const std::string&> RoomDisconnected;
    // (new room type)
    System::Event<int32_t> RoomTypeChanged;
    // (VoiceEndpointEvent id, member count, the members' open ids)
    System::Event<int32_t, int32_t, const std::vector<std::string>&> EndpointsUpdated;
};

} // namespace KilnEngine::Voice
