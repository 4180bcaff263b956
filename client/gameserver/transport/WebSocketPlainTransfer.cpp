// WebSocketPlainStream: the reads, writes and the close of an open stream.

#include "client/gameserver/transport/WebSocketPlainStream.h"

#include "client/gameserver/transport/WebSocketStreamOps.h"

namespace Networking {

// `into` must stay valid until OnRead. The count may cover only part of a message and nothing
// tells where a message ends, so the receiver has to find its record boundaries in the bytes.
void WebSocketPlainStream::AsyncReadSome(boost::asio::mutable_buffer into, WebSocketStreamOwner owner) {
    WebSocketStreamOps::ReadSome(m_Ws, into, std::move(owner));
}

void WebSocketPlainStream::AsyncWrite(boost::asio::const_buffer bytes, WebSocketStreamOwner owner) {
    WebSocketStreamOps::Write(m_Ws, bytes, std::move(owner));
}

// OnClosed carries no error: a failed close handshake ends there just as an answered one does.
void WebSocketPlainStream::AsyncClose(uint16_t code, const std::string& reason, WebSocketStreamOwner owner) {
    WebSocketStreamOps::Close(m_Ws, code, reason, std::move(owner));
}

} // namespace Networking
