#pragma once
// NetworkManager.ReceivedData: one received frame or connection status as
// the Lua receive callback gets it. Pooled: the buffer starts with
// INITIAL_BUFFER_LENGTH bytes, grows to exactly the payload length when a
// payload is larger, and is never shrunk. Clear() (run when the record goes
// back to its pool) resets every other field, so a status record never
// shows the payload of the frame the record carried before.

#include "client/gameserver/IMessageData.h"
#include "client/gameserver/NetworkState.h"

#include <cstdint>
#include <vector>

namespace Manager {

class ReceivedData final : public Networking::IMessageData {
public:
    static constexpr int32_t INITIAL_BUFFER_LENGTH = 2048;

    // NetworkState::Received for a frame, Connected/Disconnected for a status.
    int32_t State = NetworkState::Received;
    // As received, bit 0 (gzip) included.
    uint8_t ChkCode = 0;
    // 0..65535 for a frame, -1 for a status record.
    int32_t Opcode = 0;
    int32_t ErrCode = 0;

    ReceivedData() : m_Buffer(INITIAL_BUFFER_LENGTH) {}

    std::vector<uint8_t>& Buffer() override { return m_Buffer; }
    const std::vector<uint8_t>& Buffer() const override { return m_Buffer; }
    void set_Buffer(std::vector<uint8_t> buffer) override { m_Buffer = std::move(buffer); }
    // Payload length (after decompression).
    int32_t Size() const override { return m_Size; }
    void set_Size(int32_t size) override { m_Size = size; }
    const CompleteCallback& Complete() const override { return m_Complete; }
    void set_Complete(CompleteCallback complete) override { m_Complete = std::move(complete); }

    // Makes sure the buffer holds `length` bytes: a shorter one is replaced
    // by one of exactly `length` bytes.
    void EnsureBuffer(size_t length) {
        if (m_Buffer.size() < length) m_Buffer = std::vector<uint8_t>(length);
    }
    // Fields back to a fresh record's; the buffer and Complete stay.
    void Clear() noexcept {
        State = NetworkState::Received;
        ChkCode = 0;
        Opcode = 0;
        ErrCode = 0;
        m_Size = 0;
    }

private:
    std::vector<uint8_t> m_Buffer;
    int32_t m_Size = 0;
    CompleteCallback m_Complete;
};

} // namespace Manager
