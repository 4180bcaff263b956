#include "client/gameserver/NetworkManager.h"

#include "client/gameserver/Converter.h"
#include "client/gameserver/seams/DebugInfoShowerNetMgr.h"
#include "client/gameserver/seams/RecvCallbackRelease.h"
#include "client/gameserver/transport/SocketClient.h"
#include "client/gameserver/transport/WebSocketClient.h"
#include "client/gameserver/transport/WebSocketForWebGL.h"
#include "kiln/base/Exceptions.h"
#include "kiln/base/Format.h"
#include "kiln/base/MainThread.h"
#include "kiln/engine/Application.h"
#include "kiln/engine/Debug.h"

#include <cstring>
#include <exception>
#include <limits>
#include <utility>

namespace Manager {

using Networking::ConnectStatus;
using Networking::ISocketClient;

NetworkManager::NetworkManager()
    : m_Channel(NetworkChannel::Create()),
      m_RecvQueue(std::make_shared<RecvQueue>()),
      m_OnValueChanged(std::make_shared<NetworkEvent>()) {
    // Sized once: these trade places with the queue's vector record by record.
    m_Delivering.reserve(RecvQueue::kReservedRecords);
    m_Delivered.reserve(kRecycleBatch);
}

NetworkManager::~NetworkManager() {
    // A manager destroyed without OnDestroy (Awake never ran) still joins
    // its transport's threads before its members go.
    m_Client.reset();
}

std::unique_ptr<ISocketClient> NetworkManager::MakeClient(SocketType type, ISocketClient::ConnectCallback onConnect,
                                                          ISocketClient::ReceiveCallback onReceive) {
    switch (type) {
    case SocketType::LegacySocket:
        return std::make_unique<Networking::SocketClient>(std::move(onConnect), std::move(onReceive));
    case SocketType::WebSocket:
        return std::make_unique<Networking::WebSocketClient>(std::move(onConnect), std::move(onReceive));
    case SocketType::WebSocketForWebGL:
        return std::make_unique<Networking::WebSocketForWebGL>(std::move(onConnect), std::move(onReceive));
    }
    return nullptr;
}

bool NetworkManager::MakeTransport(SocketType type) {
    auto link = std::make_shared<NetworkLink>(m_Channel, m_RecvQueue, ++m_LinkGeneration);
    // The callbacks own the link, never the manager: a late callback of a
    // let-go transport lands on its own abandoned link.
    ISocketClient::ConnectCallback onConnect = [link](ConnectStatus status) { link->OnConnect(status); };
    ISocketClient::ReceiveCallback onReceive = [link](const uint8_t* bytes, int count) { link->OnDecode(bytes, count); };
    std::unique_ptr<ISocketClient> client = m_ClientFactory ? m_ClientFactory(type, std::move(onConnect), std::move(onReceive))
                                                            : MakeClient(type, std::move(onConnect), std::move(onReceive));
    if (!client) return false;
    // A transport able to read does so straight into the link's stream;
    // the others ask the link before each read. Either way the link holds
    // them back at its bound.
    if (!client->SetReceiveBufferSource([link] { return link->LendReceiveBuffer(); }))
        client->SetReceiveGate([link] { return link->AcceptsMore(); });
    m_Client = std::move(client);
    m_ClientType = type;
    m_Link = std::move(link);
    return true;
}

ISocketClient* NetworkManager::Client() {
    if (!m_Client) MakeTransport(m_UseSocketType);
    return m_Client.get();
}

void NetworkManager::DropTransport() {
    // Delivered records still bound for the link go back before it goes.
    FlushDelivered();
    if (m_Client) {
        m_Client->Close();
        // Joins the transport's threads: nothing of it runs after this.
        m_Client.reset();
    }
    m_Link.reset();
}

void NetworkManager::ReturnQueued(RecvQueue& queue) {
    RecvQueue::Records records;
    queue.TakeAll(records);
    for (auto& data : records) Networking::CompleteMessage(std::move(data));
}

void NetworkManager::ReturnUndelivered() {
    for (size_t i = m_DeliverAt; i < m_Delivering.size(); ++i) Networking::CompleteMessage(std::move(m_Delivering[i]));
    m_Delivering.clear();
    m_DeliverAt = 0;
    m_FrameAt = 0;
    ++m_DeliveryGeneration;
}

void NetworkManager::Release(std::unique_ptr<ReceivedData> data) {
    if (!m_Link || !m_Link->Owns(*data)) {
        Networking::CompleteMessage(std::move(data));
        return;
    }
    m_Delivered.push_back(std::move(data));
    if (m_Delivered.size() >= kRecycleBatch) FlushDelivered();
}

void NetworkManager::FlushDelivered() {
    if (m_Delivered.empty()) return;
    if (m_Link) {
        // Records back may be the room a held-back transport waits for.
        if (m_Link->Recycle(m_Delivered) && m_Client) m_Client->ResumeReceive();
        return;
    }
    for (auto& data : m_Delivered) Networking::CompleteMessage(std::move(data));
    m_Delivered.clear();
}

void NetworkManager::Connect(const std::string& host, int port, int timeoutMillis) {
    KILN_ASSERT_MAIN_THREAD();
    // A transport in place is replaced by a new one of its own type, so the
    // old one's threads are gone before the new stream and queue exist.
    const SocketType type = m_Client ? m_ClientType : m_UseSocketType;
    DropTransport();
    std::shared_ptr<RecvQueue> abandoned = std::exchange(m_RecvQueue, std::make_shared<RecvQueue>());
    ReturnQueued(*abandoned);
    ReturnUndelivered();
    m_Channel->Heartbeat().ClearLast();
    if (!MakeTransport(type))
        throw System::InvalidOperationException(System::Format(kNoTransport, static_cast<int32_t>(type)));
    m_Client->Connect(host, port, timeoutMillis);
}

void NetworkManager::Close() {
    KILN_ASSERT_MAIN_THREAD();
    m_Channel->Heartbeat().ClearLast();
    DropTransport();
}

bool NetworkManager::Connected() { return m_Client && m_Client->Connected(); }

void NetworkManager::Reconnect() {
    if (m_Client) m_Client->Reconnect();
}

void NetworkManager::Send(uint8_t chkCode, uint16_t opcode, std::span<const uint8_t> pbData) {
    KILN_ASSERT_MAIN_THREAD();
    if (!Connected()) {
        m_Channel->Heartbeat().ForgetOutstanding();
        return;
    }
    constexpr size_t kMaxPayload = static_cast<size_t>(std::numeric_limits<int32_t>::max() - SEND_HEADER_LENGTH);
    if (pbData.size() > kMaxPayload)
        throw System::ArgumentOutOfRangeException(System::Format(kTooLargeToSend, pbData.size()));
    std::unique_ptr<SendingData> data = m_Channel->TakeSending();
    data->Opcode = opcode;
    const auto size = static_cast<int32_t>(pbData.size()) + SEND_HEADER_LENGTH;
    data->set_Size(size);
    data->EnsureBuffer(static_cast<size_t>(size));
    uint8_t* frame = data->Buffer().data();
    Networking::Converter::WriteInt32(frame, size);
    frame[4] = chkCode;
    Networking::Converter::WriteUInt16(frame + 5, opcode);
    if (!pbData.empty()) std::memcpy(frame + SEND_HEADER_LENGTH, pbData.data(), pbData.size());
    // Timed before the hand-over: on a fast link the reply can beat the
    // return of Send, and would then find no heartbeat outstanding.
    m_Channel->Heartbeat().OnSent(opcode);
    m_Client->Send(std::move(data));
}

namespace {
void CheckRange(std::span<const uint8_t> buffer, int offset, int length, int minLength) {
    if (offset < 0 || length < minLength || static_cast<size_t>(offset) > buffer.size() ||
        static_cast<size_t>(length) > buffer.size() - static_cast<size_t>(offset))
        throw System::ArgumentOutOfRangeException(System::Format(NetworkManager::kBadRange, length, offset, buffer.size()));
}
} // namespace

void NetworkManager::Recv(std::span<const uint8_t> buffer, int offset, int length) {
    CheckRange(buffer, offset, length, RECV_HEADER_LENGTH);
    m_RecvQueue->Enqueue(m_Channel->MakeFrameRecord(buffer.data() + offset, length, m_Inflater));
}

void NetworkManager::RecvLegacyFrame(std::span<const uint8_t> buffer, int offset, int length) {
    CheckRange(buffer, offset, length, NetworkChannel::LEGACY_HEADER_LENGTH);
    m_RecvQueue->Enqueue(m_Channel->MakeLegacyFrameRecord(buffer.data() + offset, length, m_Inflater));
}

std::vector<uint8_t> NetworkManager::DecompressLuaBytes(std::span<const uint8_t> buffer) {
    return Decompress(buffer, 0, static_cast<int>(std::min<size_t>(buffer.size(), std::numeric_limits<int>::max())));
}

std::vector<uint8_t> NetworkManager::Decompress(std::span<const uint8_t> buffer, int index, int count,
                                                size_t maxOutputBytes) {
    if (index < 0 || count < 0 || static_cast<size_t>(index) > buffer.size() ||
        static_cast<size_t>(count) > buffer.size() - static_cast<size_t>(index))
        throw System::ArgumentOutOfRangeException(
            System::Format("NetworkManager.Decompress> {0} bytes at {1} outside a buffer of {2} bytes", count, index,
                           buffer.size()));
    PayloadInflater inflater;
    std::vector<uint8_t> out;
    const size_t length = inflater.Inflate(buffer.subspan(static_cast<size_t>(index), static_cast<size_t>(count)), out,
                                           maxOutputBytes);
    out.resize(length);
    return out;
}

void NetworkManager::ResetHeartbeatRecord() { m_Channel->Heartbeat().Reset(); }

void NetworkManager::set_onRecv(OnRecvDelegate callback) {
    RecvCallbackRelease::Dispose(m_OnRecv);
    m_OnRecv = std::move(callback);
    m_CallingOnRecv = OnRecvDelegate{};
}

void NetworkManager::Awake() { DebugInfoShowerNetMgr::SetNetMgr(KilnEngine::Ref<NetworkManager>(this)); }

void NetworkManager::CheckReachability() {
    const auto reachability = static_cast<int32_t>(KilnEngine::Application::internetReachability());
    if (reachability == m_InternetReachability) return;
    m_InternetReachability = reachability;
    if (m_OnValueChanged) m_OnValueChanged->Invoke(reachability);
}

void NetworkManager::Update() {
    if (m_Client) m_Client->Update();
    CheckReachability();
    // A stream that broke (bad length, damaged payload) ends its connection
    // here, on the main thread; the records cut before it still go out.
    if (m_Link && m_Link->TakeCloseRequest() && m_Client) m_Client->Close();

    try {
        Deliver();
    } catch (...) {
        FlushDelivered();
        throw;
    }
    FlushDelivered();
}

void NetworkManager::Offer(int32_t state, uint8_t chkCode, int32_t opcode, int32_t errCode, const uint8_t* payload,
                           int32_t size) {
    if (!m_OnRecv) return;
    // A copy of the callback is kept while the field holds the same list, so
    // a delivery costs no reference count; the copy also keeps the list alive
    // when the callback replaces itself.
    if (!m_CallingOnRecv || &m_CallingOnRecv.Entries() != &m_OnRecv.Entries()) m_CallingOnRecv = m_OnRecv;
    m_CachedBuffer.Data = payload;
    m_CachedBuffer.Length = size;
    try {
        for (const auto& entry : m_CallingOnRecv.Entries()) entry.call(state, chkCode, opcode, errCode, m_CachedBuffer);
    } catch (...) {
        m_CachedBuffer = {};
        throw;
    }
    m_CachedBuffer = {};
}

void NetworkManager::DeliverRun(const ReceivedData& data, uint64_t generation) {
    const uint8_t* frames = data.Buffer().data();
    const std::span<const RunFrame> index = data.Frames();
    const size_t count = index.size();
    // The headers were read while cutting: the delivery only lends payloads,
    // so the frames' bytes stay where the transport's thread wrote them.
    while (m_FrameAt < count) {
        const RunFrame& frame = index[m_FrameAt];
        // Past this frame before the call: one that throws is not delivered twice.
        ++m_FrameAt;
        if (!m_OnRecv) continue;
        if (!m_CallingOnRecv || &m_CallingOnRecv.Entries() != &m_OnRecv.Entries()) m_CallingOnRecv = m_OnRecv;
        const Networking::ByteBufferView payload{frames + frame.Offset + RECV_HEADER_LENGTH,
                                                 frame.Length - RECV_HEADER_LENGTH};
        m_CachedBuffer = payload;
        try {
            for (const auto& entry : m_CallingOnRecv.Entries())
                entry.call(NetworkState::Received, frame.ChkCode, frame.Opcode, frame.ErrCode, payload);
        } catch (...) {
            m_CachedBuffer = {};
            throw;
        }
        m_CachedBuffer = {};
        // A callback that connected anew dropped the rest of this run.
        if (generation != m_DeliveryGeneration) return;
    }
}

void NetworkManager::Deliver() {
    for (;;) {
        if (m_DeliverAt == m_Delivering.size()) {
            // Everything queued so far, also while delivering, goes out now.
            m_Delivering.clear();
            m_DeliverAt = 0;
            if (m_RecvQueue->TakeAll(m_Delivering) == 0) return;
        }
        // A callback that connects anew drops what is left of the old queue
        // (the record in hand included); the loop goes on with the new one.
        const uint64_t generation = m_DeliveryGeneration;
        ReceivedData& data = *m_Delivering[m_DeliverAt];
        if (data.Link() != 0 && data.Link() != m_LinkGeneration) {
            // Cut by a link that a newer one has replaced: never the new connection's.
            Release(std::move(m_Delivering[m_DeliverAt++]));
            continue;
        }
        if (data.FrameCount == 0) {
            try {
                Offer(data.State, data.ChkCode, data.Opcode, data.ErrCode, data.Buffer().data(), data.Size());
            } catch (...) {
                // Ends this frame's delivery; the rest goes out next frame.
                if (generation == m_DeliveryGeneration) Release(std::move(m_Delivering[m_DeliverAt++]));
                throw;
            }
        } else {
            DeliverRun(data, generation);
        }
        if (generation != m_DeliveryGeneration) continue;
        m_FrameAt = 0;
        Release(std::move(m_Delivering[m_DeliverAt++]));
    }
}

void NetworkManager::OnDestroy() {
    try {
        DropTransport();
        ReturnQueued(*m_RecvQueue);
        ReturnUndelivered();
    } catch (...) {
        KilnEngine::Debug::LogError(System::Format(kDestroyFailed, System::DescribeException(std::current_exception())));
    }
    m_Channel->Heartbeat().ClearLast();
    RecvCallbackRelease::Dispose(m_OnRecv);
    m_OnRecv = OnRecvDelegate{};
    m_CallingOnRecv = OnRecvDelegate{};
}

} // namespace Manager
