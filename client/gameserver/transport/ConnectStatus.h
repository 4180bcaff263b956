#pragma once
// Networking::ConnectStatus: the outcome of one connection attempt as a
// transport reports it. CLOSED exists for the numbering and is never reported.

#include <cstdint>

namespace Networking {

enum class ConnectStatus : int32_t {
    NONE = 0,
    CONNECTING = 1,
    CONNECTED = 2,
    FAILED = 3,
    TIMED_OUT = 4,
    CLOSED = 5,
};

const char* ConnectStatusName(ConnectStatus status);

} // namespace Networking
