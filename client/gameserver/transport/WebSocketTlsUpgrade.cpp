// WebSocketTlsStream: the upgrade (the HTTP handshake over TLS).

#include "client/gameserver/transport/WebSocketTlsStream.h"

#include "client/gameserver/transport/WebSocketStreamOps.h"

namespace Networking {

void WebSocketTlsStream::AsyncUpgrade(const std::string& hostHeader, const std::string& target,
                                      std::chrono::seconds handshakeTimeout, WebSocketStreamOwner owner) {
    WebSocketStreamOps::Upgrade(m_Ws, hostHeader, target, handshakeTimeout, std::move(owner));
}

} // namespace Networking
