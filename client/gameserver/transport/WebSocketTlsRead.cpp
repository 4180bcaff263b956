// WebSocketTlsStream: the steady-state reads.

#include "client/gameserver/transport/WebSocketTlsStream.h"

#include "client/gameserver/transport/WebSocketStreamOps.h"

namespace Networking {

// Reads decrypted bytes: `into` receives message payload, with TLS records and WebSocket framing
// already removed by the layers below.
void WebSocketTlsStream::AsyncReadSome(boost::asio::mutable_buffer into, WebSocketStreamOwner owner) {
    WebSocketStreamOps::ReadSome(m_Ws, into, std::move(owner));
}

} // namespace Networking
