// WebSocketTlsStream: the writes.

#include "client/gameserver/transport/WebSocketTlsStream.h"

#include "client/gameserver/transport/WebSocketStreamOps.h"

namespace Networking {

// Passes the buffer, a view that does not own its bytes, and the owner to the shared write
// routine.
void WebSocketTlsStream::AsyncWrite(boost::asio::const_buffer bytes, WebSocketStreamOwner owner) {
    WebSocketStreamOps::Write(m_Ws, bytes, std::move(owner));
}

} // namespace Networking
