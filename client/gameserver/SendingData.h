#pragma once
// NetworkManager.SendingData: one outgoing frame, header included (Size is
// the frame length). Pooled: the buffer starts with INITIAL_BUFFER_LENGTH
// bytes and grows as PooledMessage says.

#include "client/gameserver/PooledMessage.h"

#include <cstdint>

namespace Manager {

class SendingData final : public PooledMessage {
public:
    static constexpr int32_t INITIAL_BUFFER_LENGTH = 512;

    int32_t Opcode = 0;

    SendingData() : PooledMessage(INITIAL_BUFFER_LENGTH) {}

    void Clear() noexcept {
        Opcode = 0;
        set_Size(0);
    }
};

} // namespace Manager
