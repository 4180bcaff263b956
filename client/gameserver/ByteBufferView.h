#pragma once
// Networking::ByteBufferView: the payload the Lua receive callback gets: the
// first Length bytes of a record's buffer, lent for the length of the call
// (Lua sees a byte string of exactly Length bytes). The connection keeps one
// view and points it at each record it delivers, so delivery copies nothing.

#include <cstdint>
#include <span>

namespace Networking {

struct ByteBufferView {
    const uint8_t* Data = nullptr;
    int32_t Length = 0;

    std::span<const uint8_t> Bytes() const noexcept {
        return Data && Length > 0 ? std::span<const uint8_t>(Data, static_cast<size_t>(Length))
                                  : std::span<const uint8_t>();
    }
};

} // namespace Networking
