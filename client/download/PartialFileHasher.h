#pragma once
// PartialFileHasher: the MD5 of a partial file, fed from the file itself as
// it grows, so a worker can hash while the body still streams in and only
// the last piece is left when the download ends. Worker thread only.

#include "kiln/base/Hash.h"

#include <atomic>
#include <cstdint>
#include <span>
#include <string>

namespace Networking {

class PartialFileHasher {
public:
    PartialFileHasher() : m_Hash(System::Security::HashAlgorithmName::MD5) {}

    // Hashes bytes [Hashed(), end) of the file, reading through buffer.
    // False when cancelled (checked per read) or a read failed (error set).
    // `hashedBytes`, when given, counts every byte hashed.
    bool HashUpTo(int fd, int64_t end, std::span<uint8_t> buffer, const std::atomic<bool>& cancelled,
                  std::atomic<int64_t>* hashedBytes, std::string& error);

    int64_t Hashed() const noexcept { return m_Hashed; }
    // Lower-case hex digest of what was hashed; starts over afterwards.
    std::string FinishHex();

private:
    System::Security::IncrementalHash m_Hash;
    int64_t m_Hashed = 0;
};

} // namespace Networking
