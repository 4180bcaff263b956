#pragma once
// PooledMessage: what every pooled record of the game connection carries
// for a transport: its buffer, the count of valid bytes and the Complete
// that takes it back. The buffer starts with the length the record type
// gives, is replaced by one of exactly the length asked for when it is
// shorter (EnsureBuffer), and is never shrunk, so a reused record keeps
// what it grew to.

#include "client/gameserver/IMessageData.h"

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace Manager {

class PooledMessage : public Networking::IMessageData {
public:
    std::vector<uint8_t>& Buffer() final { return m_Buffer; }
    const std::vector<uint8_t>& Buffer() const final { return m_Buffer; }
    void set_Buffer(std::vector<uint8_t> buffer) final { m_Buffer = std::move(buffer); }
    int32_t Size() const final { return m_Size; }
    void set_Size(int32_t size) final { m_Size = size; }
    const CompleteCallback& Complete() const final { return m_Complete; }
    void set_Complete(CompleteCallback complete) final { m_Complete = std::move(complete); }

    // Makes sure the buffer holds `length` bytes: a shorter one is replaced
    // by one of exactly `length` bytes.
    void EnsureBuffer(size_t length) {
        if (m_Buffer.size() < length) m_Buffer = std::vector<uint8_t>(length);
    }

protected:
    explicit PooledMessage(size_t initialLength) : m_Buffer(initialLength) {}

private:
    std::vector<uint8_t> m_Buffer;
    int32_t m_Size = 0;
    CompleteCallback m_Complete;
};

} // namespace Manager
