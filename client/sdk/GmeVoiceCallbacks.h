#pragma once
// The callbacks the Lua game gives the voice-chat service (GmeVoiceService).

#include "kiln/base/Delegate.h"

#include <cstdint>
#include <string>
#include <vector>

namespace CustomSdk {

// Whether entering the room succeeded.
using EnterRoomCallback = System::Action<bool>;
// The room was left.
using ExitRoomCallback = System::Action<>;
// Members started (true) or stopped (false) sending audio: count, open ids.
using AudioMembersCallback = System::Action<bool, int32_t, std::vector<std::string>>;
// The new room type.
using RoomTypeChangedCallback = System::Action<int32_t>;

} // namespace CustomSdk
