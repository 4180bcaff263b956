#pragma once
// NetworkManager.SendingData: one outgoing frame, header included. Pooled:
// the buffer starts with INITIAL_BUFFER_LENGTH bytes, grows to exactly the
// frame length when a frame is larger, and is never shrunk.

#include "client/gameserver/IMessageData.h"

#include <cstdint>
#include <vector>

namespace Manager {

class SendingData final : public Networking::IMessageData {
public:
    static constexpr int32_t INITIAL_BUFFER_LENGTH = 512;

    int32_t Opcode = 0;

    SendingData() : m_Buffer(INITIAL_BUFFER_LENGTH) {}

    std::vector<uint8_t>& Buffer() override { return m_Buffer; }
    const std::vector<uint8_t>& Buffer() const override { return m_Buffer; }
    void set_Buffer(std::vector<uint8_t> buffer) override { m_Buffer = std::move(buffer); }
    // The frame length.
    int32_t Size() const override { return m_Size; }
    void set_Size(int32_t size) override { m_Size = size; }
    const CompleteCallback& Complete() const override { return m_Complete; }
    void set_Complete(CompleteCallback complete) override { m_Complete = std::move(complete); }

    void EnsureBuffer(size_t length) {
        if (m_Buffer.size() < length) m_Buffer = std::vector<uint8_t>(length);
    }
    void Clear() noexcept {
        Opcode = 0;
        m_Size = 0;
    }

private:
    std::vector<uint8_t> m_Buffer;
    int32_t m_Size = 0;
    CompleteCallback m_Complete;
};

} // namespace Manager
