/*
 * Turns a connection status into a string literal; a number cast from outside the enumeration
 * falls past the switch to "UNKNOWN", so the result is not null.
 */
#include "client/gameserver/transport/ConnectStatus.h"

namespace Networking {

const char* ConnectStatusName(ConnectStatus status) {
    switch (status) {
    case ConnectStatus::NONE: return "NONE";
    case ConnectStatus::CONNECTING: return "CONNECTING";
    case ConnectStatus::CONNECTED: return "CONNECTED";
    case ConnectStatus::FAILED: return "FAILED";
    case ConnectStatus::TIMED_OUT: return "TIMED_OUT";
    case ConnectStatus::CLOSED: return "CLOSED";
    }
    return "UNKNOWN";
}

} // namespace Networking
