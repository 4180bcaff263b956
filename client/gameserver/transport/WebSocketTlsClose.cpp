// WebSocketTlsStream: the close handshake.

#include "client/gameserver/transport/WebSocketTlsStream.h"

#include "client/gameserver/transport/WebSocketStreamOps.h"

namespace Networking {

// A WebSocket control frame carries at most 125 bytes, two of them the code, which leaves 123 for
// `reason`.
void WebSocketTlsStream::AsyncClose(uint16_t code, const std::string& reason, WebSocketStreamOwner owner) {
    WebSocketStreamOps::Close(m_Ws, code, reason, std::move(owner));
}

} // namespace Networking
