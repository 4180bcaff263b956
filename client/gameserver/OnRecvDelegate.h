#pragma once
// The Lua receive callback of the game connection: (state, check code,
// opcode, error code, payload) per delivered record, on the main thread.
// A distinct delegate type, so the Lua bridge knows it by its own name.

#include "client/gameserver/ByteBufferView.h"
#include "kiln/base/Delegate.h"

#include <cstdint>

namespace Manager {

struct OnRecvDelegate
    : System::Delegate<void(int32_t state, uint8_t chkCode, int32_t opcode, int32_t errCode,
                            Networking::ByteBufferView payload)> {};

} // namespace Manager
