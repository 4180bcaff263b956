/*
 * Drives the connection object from both ends: a test hands bytes or a status to a scripted
 * transport, steps the engine, and compares what the receive callback recorded. Incoming bytes are
 * cut into frames as they are delivered, but the callback runs only inside Step, so checks placed
 * before a Step see the stream and the queue, and checks after it see the deliveries. Outgoing
 * frames are read from the shared log, which also counts what was asked of the transport. Time
 * comes from the fake clock, so heartbeat figures are exact. Several tests connect more than once
 * on the same manager and clear the deliveries between rounds.
 */
#include "GameServerTestSupport.h"

#include "client/gameserver/NetworkLink.h"
#include "client/gameserver/transport/WebSocketForWebGL.h"
#include "foundation/zipping/InvalidDataException.h"
#include "kiln/base/Exceptions.h"
#include "kiln/engine/NetworkReachability.h"
#include "platform/browser/BrowserWebSocket.h"

#include <gmock/gmock.h>

#include <numeric>

using namespace GameServerTests;
using Manager::NetworkManager;
using Manager::NetworkState;
using Networking::ConnectStatus;

namespace {

// Adds scripted transports to the shared fixture. Tests that need a built-in transport undo this
// with a null client factory.
class NetworkManagerTest : public GameServerTest {
protected:
    // The base constructor has already made the manager, so the factory can be set here, before a
    // test body first connects.
    NetworkManagerTest() { UseFakeTransports(); }
};

// --- cutting the stream ---

TEST_F(NetworkManagerTest, CutsTheStreamIntoWholeFramesWhateverTheChunks) {
    // Sizes used by the cases below: a is 9 + 5 = 14 bytes, b is 9 + 11 = 20 and c is 9 + 7 = 16.
    // Cutting abc after 14 + 20 + 4 = 38 bytes therefore leaves exactly the length field of c
    // pending.
    const Bytes a = ServerFrame(0, 101, 0, Text("alpha"));
    const Bytes b = ServerFrame(2, 102, 7, Text("bravo-bravo"));
    const Bytes c = ServerFrame(4, 103, 65535, Text("charlie"));
    const Bytes empty = ServerFrame(0, 104, 0, {});
    // The builder sets bit 0, so check code 6 goes out as 7. The expected deliveries say 7 too:
    // the callback gets the check code as it was on the wire, with the payload already unzipped.
    const Bytes zipped = GzipServerFrame(6, 105, 3, Text("zipped payload"));
    const Bytes abc = Concat({a, b, c});
    const Bytes azb = Concat({a, zipped, b});
    struct Case {
        const char* name;
        std::vector<Bytes> chunks;
        std::vector<Delivery> expected;
        // Bytes of an incomplete frame still kept after the last chunk.
        size_t pendingAfter;
    } cases[] = {
        {"one frame split over two chunks", {Slice(a, 0, 6), Slice(a, 6, a.size())}, {FrameOf(0, 101, 0, Text("alpha"))}, 0},
        {"two and a half frames in one chunk",
         {Slice(abc, 0, a.size() + b.size() + 4)},
         {FrameOf(0, 101, 0, Text("alpha")), FrameOf(2, 102, 7, Text("bravo-bravo"))},
         4},
        {"the half completed by the next chunk",
         {Slice(abc, 0, a.size() + b.size() + 4), Slice(abc, a.size() + b.size() + 4, abc.size())},
         {FrameOf(0, 101, 0, Text("alpha")), FrameOf(2, 102, 7, Text("bravo-bravo")),
          FrameOf(4, 103, 65535, Text("charlie"))},
         0},
        {"leftover of one byte", {Concat({a, Slice(b, 0, 1)})}, {FrameOf(0, 101, 0, Text("alpha"))}, 1},
        {"leftover of eight bytes", {Concat({a, Slice(b, 0, 8)})}, {FrameOf(0, 101, 0, Text("alpha"))}, 8},
        {"leftover of a whole header", {Concat({a, Slice(b, 0, 9)})}, {FrameOf(0, 101, 0, Text("alpha"))}, 9},
        {"exact boundary empties the stream", {Concat({a, b})},
         {FrameOf(0, 101, 0, Text("alpha")), FrameOf(2, 102, 7, Text("bravo-bravo"))}, 0},
        {"frame of length 9 has an empty payload", {empty}, {FrameOf(0, 104, 0, {})}, 0},
        {"byte by byte", {}, {FrameOf(0, 101, 0, Text("alpha")), FrameOf(0, 104, 0, {})}, 0},
        {"compressed frame between plain ones", {azb},
         {FrameOf(0, 101, 0, Text("alpha")), FrameOf(7, 105, 3, Text("zipped payload")),
          FrameOf(2, 102, 7, Text("bravo-bravo"))},
         0},
        {"compressed frame first, the next one split",
         {Concat({zipped, Slice(b, 0, 12)}), Slice(b, 12, b.size())},
         {FrameOf(7, 105, 3, Text("zipped payload")), FrameOf(2, 102, 7, Text("bravo-bravo"))},
         0},
        {"compressed frame after plain ones, a half behind it",
         {Concat({a, c, zipped, Slice(b, 0, 3)})},
         {FrameOf(0, 101, 0, Text("alpha")), FrameOf(4, 103, 65535, Text("charlie")),
          FrameOf(7, 105, 3, Text("zipped payload"))},
         3},
    };
    // The byte-by-byte case feeds single bytes of two frames.
    for (uint8_t byte : Concat({a, empty})) cases[8].chunks.push_back({byte});

    // Bytes handed over by the transport, and bytes read into the room the connection lends.
    for (bool lend : {false, true}) {
        // Must be set before ConnectFake, because a transport reads it when the connection offers
        // its buffer source.
        log->lend = lend;
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (lend ? ", read in place" : ", handed over"));
            deliveries.clear();
            // A new transport for each case, so the leftover bytes of the case before can't run
            // into this one.
            FakeSocketClient& fake = ConnectFake();
            for (const Bytes& chunk : c.chunks) fake.Deliver(chunk);
            // Checked before the Step: cutting happens as the bytes arrive, and only the callback
            // waits for the frame.
            EXPECT_EQ(manager->PendingStreamBytes(), c.pendingAfter);
            Step();
            EXPECT_EQ(FramesOnly(), c.expected);
        }
    }
}

// A main thread that falls behind a lending transport holds it back at the
// bound instead of growing the queue; nothing is lost and the transport
// reads on once the delivered records are back.
TEST_F(NetworkManagerTest, LendingTransportIsHeldBackAtTheBoundAndResumedAfterDelivery) {
    // Set before connecting, so that this transport takes the lent room.
    log->lend = true;
    FakeSocketClient& fake = ConnectFake();
    // Gets the connected status delivered first, so that the count below starts with the frames.
    Step();
    const size_t bound = Manager::NetworkLink::kMaxRecordsInFlight;
    std::vector<Delivery> expected;
    // Each chunk one whole frame: one record per read.
    for (size_t i = 0; i < bound + 10; ++i) {
        // The payload's fill byte and the opcode both follow i, so a lost, repeated or swapped
        // frame shows up in the comparison.
        const Bytes payload(50, static_cast<uint8_t>(i));
        fake.Deliver(ServerFrame(0, static_cast<uint16_t>(i), 0, payload));
        expected.push_back(FrameOf(0, static_cast<int32_t>(i), 0, payload));
    }
    // The loop offered ten frames more than the bound, and none of the ten got a record.
    EXPECT_EQ(manager->Link()->RecordsInFlight(), bound);
    // One refusal, not ten: after the first one the transport waits for ResumeReceive and only
    // adds later chunks to its held bytes.
    EXPECT_EQ(log->refusals, 1);
    // A held frame is 9 header bytes and 50 payload bytes, 59 in all, and ten of them wait.
    EXPECT_EQ(fake.HeldBytes(), 10u * 59) << "the rest waits in the socket";
    // Taken while the bound is reached, so it counts the largest set of records this test needs at
    // once.
    const int64_t made = manager->Channel()->ReceivedMade();

    // Delivering gives the records back, which resumes the transport once, and it then reads the
    // ten held frames within the same call.
    Step();
    EXPECT_EQ(log->resumes, 1);
    EXPECT_EQ(fake.HeldBytes(), 0u);
    // A second frame, so that what was read after the resume has been delivered too.
    Step();
    EXPECT_EQ(FramesOnly(), expected) << "every frame once, in order";
    EXPECT_EQ(log->resumes, 1) << "resumed only when held back";
    EXPECT_EQ(manager->Link()->RecordsInFlight(), 0u);
    // Each round fills the link exactly to the bound and empties it again. The transport asks for
    // room only while it holds bytes, so no round ends in a refusal.
    for (int round = 0; round < 3; ++round) {
        for (size_t i = 0; i < bound; ++i) fake.Deliver(ServerFrame(0, 1, 0, Text("again")));
        Step();
    }
    EXPECT_EQ(manager->Channel()->ReceivedMade(), made) << "the held-back working set is reused";
}

// The browser transport can't stop its socket: the bytes beyond the bound
// wait at the transport, and the records in flight stay within it.
TEST_F(NetworkManagerTest, BrowserTransportKeepsAFloodWithinTheBoundAndLosesNothing) {
    // The browser host is static state that the fixture's own reset doesn't cover, so this test
    // resets it at both ends.
    KilnEngine::Browser::BrowserWebSocketHost::ResetForTests();
    // Without a factory the manager makes its built-in transport for the socket type, which the
    // cast further down relies on.
    manager->set_ClientFactory(nullptr);
    manager->set_UseSocketType(NetworkManager::SocketType::WebSocketForWebGL);
    manager->Connect("ws://game.example/", 0, 5000);
    KilnEngine::Browser::BrowserWebSocket* socket = KilnEngine::Browser::BrowserWebSocketHost::Last();
    ASSERT_NE(socket, nullptr);
    socket->RaiseOpen();
    // Delivers the status of the opened socket before the flood starts.
    Step();
    const size_t bound = Manager::NetworkLink::kMaxRecordsInFlight;
    std::vector<Delivery> expected;
    // Twenty times as many messages as records may be in flight, with no Step between them, so
    // most of them have to wait.
    for (int message = 0; message < 20 * static_cast<int>(bound); ++message) {
        Bytes bytes;
        // Three whole frames a message: one run record when handed on.
        for (int i = 0; i < 3; ++i) {
            // Numbers the frames in sequence across messages: message 2 carries 6, 7 and 8.
            // Together with payload lengths of 40, 41 and 42 this makes a wrong cut or order
            // visible.
            const auto opcode = static_cast<uint16_t>(message * 3 + i);
            const Bytes payload(40 + i, static_cast<uint8_t>(opcode));
            bytes = Concat({bytes, ServerFrame(0, opcode, 0, payload)});
            expected.push_back(FrameOf(0, opcode, 0, payload));
        }
        socket->RaiseMessage(bytes);
        // Checked after each message, since a bound that held only at the end would hide a peak in
        // between.
        ASSERT_LE(manager->Link()->RecordsInFlight(), bound) << "message " << message;
    }
    EXPECT_EQ(manager->Link()->RecordsInFlight(), bound);
    // The held bytes are a figure of the concrete transport, not of the interface, hence the cast.
    auto* transport = dynamic_cast<Networking::WebSocketForWebGL*>(manager->Client());
    ASSERT_NE(transport, nullptr);
    EXPECT_GT(transport->HeldBytes(), 0u);
    // One Step is enough here: as records come back, the transport hands on what it held and the
    // delivery goes on until both are empty.
    Step();
    EXPECT_EQ(FramesOnly(), expected) << "every frame once, in order";
    EXPECT_EQ(transport->HeldBytes(), 0u);
    EXPECT_EQ(manager->Link()->RecordsInFlight(), 0u);
    // Closed before the host is reset. Left to the fixture's destructor, the connection would be
    // torn down only after the reset.
    manager->Close();
    KilnEngine::Browser::BrowserWebSocketHost::ResetForTests();
}

// The status and both frames arrive before the first Step, so they wait in one queue. The order of
// the deliveries is the order in which the transport reported them.
TEST_F(NetworkManagerTest, StatusRecordComesBeforeTheFramesAndIsDeliveredInOrder) {
    manager->Connect("game.example", 7000, 3000);
    FakeSocketClient& fake = *fakes.back();
    fake.Report(ConnectStatus::CONNECTED);
    fake.Deliver(Concat({ServerFrame(0, 1, 0, Text("x")), ServerFrame(0, 2, 0, Text("yy"))}));
    Step();
    EXPECT_EQ(deliveries, (std::vector<Delivery>{StatusOf(NetworkState::Connected), FrameOf(0, 1, 0, Text("x")),
                                                 FrameOf(0, 2, 0, Text("yy"))}));
    EXPECT_EQ(log->host, "game.example");
    EXPECT_EQ(log->port, 7000);
    EXPECT_EQ(log->timeoutMillis, 3000);
}

// Both ways an attempt can fail give the same state to the callback, which can't tell a timeout
// from a refusal.
TEST_F(NetworkManagerTest, EachFailedAttemptGivesOneDisconnectedRecord) {
    for (ConnectStatus status : {ConnectStatus::FAILED, ConnectStatus::TIMED_OUT}) {
        deliveries.clear();
        manager->Connect("game.example", 7000, 100);
        fakes.back()->Report(status);
        // The second frame would show a record that was queued twice.
        Step(2);
        EXPECT_EQ(deliveries, std::vector<Delivery>{StatusOf(NetworkState::Disconnected)}) << Networking::ConnectStatusName(status);
    }
}

// Records are reused, so one that carried a frame still has that frame's bytes in its buffer. A
// status record must come with size, check code and error code cleared, or the callback would see
// the old frame's values.
TEST_F(NetworkManagerTest, StatusRecordsNeverShowAnEarlierPayload) {
    // A record reused by the link itself, and one back through the pool.
    for (bool throughThePool : {false, true}) {
        SCOPED_TRACE(throughThePool ? "pool" : "link");
        deliveries.clear();
        FakeSocketClient& fake = ConnectFake();
        Step();
        // All fields differ from what a status carries, and 300 bytes of payload leave plenty to
        // show through. Check code 8 has bit 0 clear, so the payload is taken as plain.
        const Bytes frame = ServerFrame(8, 77, 5, Bytes(300, 0xAB));
        // Recv takes its record from the channel's pool, while bytes from the transport use the
        // link's own records.
        if (throughThePool) manager->Recv(frame, 0, static_cast<int>(frame.size()));
        else fake.Deliver(frame);
        Step();
        // The record that carried the frame is the one handed out next.
        fake.Report(ConnectStatus::FAILED);
        Step();
        // Connected status, frame, disconnected status. The count is asserted first because the
        // lines below index the third entry.
        ASSERT_EQ(deliveries.size(), 3u);
        EXPECT_EQ(deliveries[2], StatusOf(NetworkState::Disconnected));
        EXPECT_TRUE(deliveries[2].payload.empty());
        EXPECT_EQ(deliveries[2].chkCode, 0);
        EXPECT_EQ(deliveries[2].errCode, 0);
    }
}

// A returned record loses its size and opcode but not its buffer, so a later frame of similar size
// needs no new allocation.
TEST_F(NetworkManagerTest, RecordsReturnToTheirPoolAndKeepTheirGrownBuffer) {
    const Bytes big = ServerFrame(0, 1, 0, Bytes(5000, 0x5A));
    manager->Recv(big, 0, static_cast<int>(big.size()));
    Step();
    ASSERT_EQ(manager->Channel()->IdleReceived(), 1u);
    std::unique_ptr<Manager::ReceivedData> reused = manager->Channel()->TakeReceived();
    // The buffer holds the payload alone: 5000 bytes, not the 5009 of the whole frame.
    EXPECT_EQ(reused->Buffer().size(), 5000u);
    EXPECT_EQ(reused->Size(), 0);
    EXPECT_EQ(reused->Opcode, 0);
    EXPECT_EQ(reused->State, NetworkState::Received);
}

// The first round makes the records the traffic needs, and the five rounds after it must run
// without making another.
TEST_F(NetworkManagerTest, SteadyTrafficReusesTheLinksRecords) {
    FakeSocketClient& fake = ConnectFake();
    Bytes chunk;
    // Each frame is 9 + 64 = 73 bytes, so the chunk is 21,900 bytes and holds 300 whole frames.
    for (int i = 0; i < 300; ++i) chunk = Concat({chunk, ServerFrame(0, static_cast<uint16_t>(i), 0, Bytes(64, 1))});
    fake.Deliver(chunk);
    Step();
    const int64_t made = manager->Channel()->ReceivedMade();
    // Only a lower limit, since several frames can share one record.
    EXPECT_GE(manager->Link()->SpareRecords(), 1u);
    for (int round = 0; round < 5; ++round) {
        fake.Deliver(chunk);
        Step();
    }
    EXPECT_EQ(manager->Channel()->ReceivedMade(), made) << "no record made once the working set exists";
    // The first delivery and the five rounds.
    EXPECT_EQ(FramesOnly().size(), 6u * 300);
}

// --- gzip payloads ---

TEST_F(NetworkManagerTest, GzipPayloadLargerThanThePooledBufferGrowsItToTheExactLength) {
    FakeSocketClient& fake = ConnectFake();
    Step();
    Bytes payload(6000);
    // The byte value wraps after 255, so the payload repeats 0 to 255 and an error in the unzipped
    // order would be seen.
    std::iota(payload.begin(), payload.end(), uint8_t{0});
    const Bytes frame = GzipServerFrame(4, 33, 2, payload);
    fake.Deliver(frame);
    // The same frame again through Recv, so that both paths into the queue unzip it.
    manager->Recv(frame, 0, static_cast<int>(frame.size()));
    Step();
    ASSERT_EQ(FramesOnly(), (std::vector<Delivery>{FrameOf(5, 33, 2, payload), FrameOf(5, 33, 2, payload)}));
    std::unique_ptr<Manager::ReceivedData> reused = manager->Channel()->TakeReceived();
    // Exactly 6000 bytes: the buffer grows to the unzipped length, neither to the compressed one
    // nor to a rounded size.
    EXPECT_EQ(reused->Buffer().size(), payload.size());

    // A small compressed payload after that fits the kept buffer.
    manager->Channel()->OnRecvComplete(std::move(reused));
    const Bytes small = GzipServerFrame(0, 34, 0, Text("small"));
    manager->Recv(small, 0, static_cast<int>(small.size()));
    Step();
    EXPECT_EQ(FramesOnly().back(), FrameOf(1, 34, 0, Text("small")));
    // Still 6000 bytes: a small payload doesn't shrink the buffer.
    EXPECT_EQ(manager->Channel()->TakeReceived()->Buffer().size(), payload.size());
}

TEST_F(NetworkManagerTest, GunzippedPayloadsAreBoundedByTheMaximumFrameLength) {
    // One limit serves twice: for the length of a frame on the wire and for the unzipped payload.
    // The payload is measured without its header, so 4096 bytes still pass.
    manager->set_MaxFrameLength(4096);
    FakeSocketClient& fake = ConnectFake();
    // Zeros compress to a few dozen bytes: the frames are small, the payloads are not.
    fake.Deliver(GzipServerFrame(0, 1, 0, Bytes(4096, 0)));
    // One MiB of zeros makes a frame well below 4096 bytes, so the length prefix alone can't stop
    // it. The limit has to act while unzipping, and the exception comes out of the transport's
    // receive callback.
    EXPECT_THROW(fake.Deliver(GzipServerFrame(0, 2, 0, Bytes(1 << 20, 0))), System::IO::InvalidDataException);
    fake.Deliver(GzipServerFrame(0, 3, 0, Bytes(16, 0))); // the link is broken: ignored
    Step();
    ASSERT_EQ(FramesOnly().size(), 1u);
    EXPECT_EQ(FramesOnly()[0].payload.size(), 4096u);
    EXPECT_FALSE(manager->Connected());
}

// A payload that can't be unzipped breaks the link for good. Frames cut before it are still
// delivered, and later bytes are ignored even if the transport goes on handing them over.
TEST_F(NetworkManagerTest, DamagedGzipPayloadClosesTheConnectionAndReachesTheTransport) {
    FakeSocketClient& fake = ConnectFake();
    // Check code 1 announces gzip, but the payload is plain text.
    Bytes garbage = ServerFrame(1, 5, 0, Text("not gzip at all"));
    // Both frames are in one chunk, so the exception is thrown after the first was queued. That
    // frame must not be lost with the second.
    EXPECT_THROW(fake.Deliver(Concat({ServerFrame(0, 4, 0, Text("before")), garbage})), System::IO::InvalidDataException);
    fake.Deliver(ServerFrame(0, 6, 0, Text("after")));
    Step();
    EXPECT_EQ(FramesOnly(), std::vector<Delivery>{FrameOf(0, 4, 0, Text("before"))});
    EXPECT_FALSE(manager->Connected());
    EXPECT_EQ(log->closes, 1);
    EXPECT_EQ(capture.Count(KilnEngine::LogType::Error, "NetworkManager.OnDecode>"), 1u);
}

TEST_F(NetworkManagerTest, DecompressHelpersRefuseDamagedInputAndBadRanges) {
    const Bytes zipped = Zipping::GZipCodec::Compress(Text("payload"));
    EXPECT_EQ(NetworkManager::DecompressLuaBytes(zipped), Text("payload"));
    const Bytes framed = Concat({Text("xx"), zipped, Text("yy")});
    // Offset 2 skips the "xx", and the count stops before the "yy", so neither may reach the
    // decoder.
    EXPECT_EQ(NetworkManager::Decompress(framed, 2, static_cast<int>(zipped.size())), Text("payload"));
    EXPECT_THROW(NetworkManager::DecompressLuaBytes(Text("plain")), System::IO::InvalidDataException);
    // The cut falls inside the gzip trailer. The compressed data itself is whole, yet the input is
    // still refused.
    EXPECT_THROW(NetworkManager::DecompressLuaBytes(Slice(zipped, 0, zipped.size() - 3)), System::IO::InvalidDataException);
    // Starting at 3 with the count of the whole buffer runs three bytes past its end.
    EXPECT_THROW(NetworkManager::Decompress(framed, 3, static_cast<int>(framed.size())), System::ArgumentOutOfRangeException);
    // The last argument limits the unzipped length. "payload" has 7 bytes, so 6 is too small and 7
    // on the next line just fits.
    EXPECT_THROW(NetworkManager::Decompress(zipped, 0, static_cast<int>(zipped.size()), 6), System::IO::InvalidDataException);
    EXPECT_EQ(NetworkManager::Decompress(zipped, 0, static_cast<int>(zipped.size()), 7), Text("payload"));
}

// --- length bounds and garbage ---

TEST_F(NetworkManagerTest, LengthPrefixOutsideTheBoundsClosesTheConnection) {
    manager->set_MaxFrameLength(1024);
    // Twelve bytes, enough for a full header, so the frame is judged by its length field and not
    // by missing bytes. The filler after the field is meaningless.
    auto lengthOnly = [](int32_t length) {
        Bytes header(12, 0xEE);
        Networking::Converter::WriteInt32(header.data(), length);
        return header;
    };
    // The smallest valid length is 9, the bare header, so 8 is just below and 1025 just above the
    // allowed range. The letters "GET " read as a length are far above 1024 in either byte order.
    struct Case {
        const char* name;
        Bytes bad;
    } cases[] = {
        {"zero", lengthOnly(0)},
        {"below the header", lengthOnly(8)},
        {"negative", lengthOnly(-5)},
        {"above the maximum", lengthOnly(1025)},
        {"text garbage", Text("GET / HTTP/1.1\r\n")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        deliveries.clear();
        capture.Clear();
        FakeSocketClient& fake = ConnectFake();
        // Read after connecting, so that a close caused by replacing the previous transport isn't
        // counted.
        const int closesBefore = log->closes;
        // Unlike a damaged gzip payload, a bad length doesn't throw into the transport: an
        // exception here would fail the test.
        fake.Deliver(Concat({ServerFrame(0, 1, 0, Text("ok")), c.bad}));
        // If the bytes were kept, each later chunk would be added to a stream that can't be cut
        // any more.
        EXPECT_EQ(manager->PendingStreamBytes(), 0u) << "nothing kept to grow on";
        fake.Deliver(ServerFrame(0, 2, 0, Text("later")));
        Step();
        EXPECT_EQ(deliveries, (std::vector<Delivery>{StatusOf(NetworkState::Connected), FrameOf(0, 1, 0, Text("ok"))}))
            << "no status record for the close, nothing after the fault";
        EXPECT_FALSE(manager->Connected());
        EXPECT_EQ(log->closes, closesBefore + 1);
        // One error per case, as the capture is cleared at the top of the loop.
        EXPECT_EQ(capture.Count(KilnEngine::LogType::Error, "NetworkManager.OnDecode> frame length"), 1u);
    }
}

// The limit is inclusive and counts the header: 9 + 1015 = 1024 bytes. The split after 500 bytes
// makes the link accept the length before the whole frame is there.
TEST_F(NetworkManagerTest, FrameAtTheMaximumLengthIsStillTaken) {
    manager->set_MaxFrameLength(1024);
    FakeSocketClient& fake = ConnectFake();
    const Bytes frame = ServerFrame(0, 9, 0, Bytes(1024 - 9, 1));
    fake.Deliver(Slice(frame, 0, 500));
    fake.Deliver(Slice(frame, 500, frame.size()));
    Step();
    ASSERT_EQ(FramesOnly().size(), 1u);
    EXPECT_EQ(FramesOnly()[0].payload.size(), 1024u - 9);
    EXPECT_TRUE(manager->Connected());
}

// Recv works without a transport, which is why no status record shows up at the end. A refused
// call throws before it queues anything.
TEST_F(NetworkManagerTest, RecvRefusesRangesOutsideTheBuffer) {
    const Bytes frame = ServerFrame(0, 3, 0, Text("abc"));
    // Two bytes of padding and a 12-byte frame make 14 bytes. Offset 2 with count 12 ends exactly
    // at the end, and offset 3 would end at 15.
    const Bytes padded = Concat({Text("zz"), frame});
    manager->Recv(padded, 2, static_cast<int>(frame.size()));
    EXPECT_THROW(manager->Recv(padded, 3, static_cast<int>(frame.size())), System::ArgumentOutOfRangeException);
    EXPECT_THROW(manager->Recv(padded, -1, 9), System::ArgumentOutOfRangeException);
    // Eight bytes are inside the buffer but shorter than the 9-byte header.
    EXPECT_THROW(manager->Recv(padded, 0, 8), System::ArgumentOutOfRangeException);
    EXPECT_THROW(manager->Recv(padded, 100, 9), System::ArgumentOutOfRangeException);
    Step();
    EXPECT_EQ(deliveries, std::vector<Delivery>{FrameOf(0, 3, 0, Text("abc"))});
}

// --- sending ---

TEST_F(NetworkManagerTest, SendWritesTheBigEndianFrame) {
    ConnectFake();
    manager->Send(0x5A, 0x1234, Text("hi!"));
    manager->Send(7, 65535, {});
    ASSERT_EQ(log->sent.size(), 2u);
    EXPECT_EQ(log->sent[0], (Bytes{0, 0, 0, 10, 0x5A, 0x12, 0x34, 'h', 'i', '!'}));
    EXPECT_EQ(log->sent[1], (Bytes{0, 0, 0, 7, 7, 0xFF, 0xFF}));
}

TEST_F(NetworkManagerTest, LargeFrameGetsAnExactBufferAndTheRecordGoesBackToItsPool) {
    ConnectFake();
    const Bytes payload(1000, 0x11);
    manager->Send(0, 1, payload);
    ASSERT_EQ(log->sent.size(), 1u);
    EXPECT_EQ(log->sent[0].size(), payload.size() + 7);
    // The fake completes the message inside Send, and that is what brings the record back to the
    // pool. A transport that skipped this would leave the pool empty.
    ASSERT_EQ(manager->Channel()->IdleSending(), 1u);
    std::unique_ptr<Manager::SendingData> reused = manager->Channel()->TakeSending();
    EXPECT_EQ(reused->Buffer().size(), payload.size() + 7);
}

// A message sent without a connection is dropped quietly, neither queued nor thrown. It also ends
// an outstanding heartbeat, since its reply can't be expected any more and would otherwise be
// timed across the gap.
TEST_F(NetworkManagerTest, SendWhileNotConnectedDropsTheMessageAndForgetsTheHeartbeat) {
    manager->set_HEARTBEAT_C_CODE(5);
    manager->Send(0, 1, Text("nobody"));
    FakeSocketClient& fake = ConnectFake();
    manager->Send(0, 5, {});
    EXPECT_GT(manager->Channel()->Heartbeat().SendHeartbeatTime(), 0);
    // The transport goes down without reporting a status, so only the next Send can notice it.
    fake.Drop();
    manager->Send(0, 2, Text("dropped"));
    EXPECT_EQ(manager->Channel()->Heartbeat().SendHeartbeatTime(), 0);
    // Neither the message before the connection nor the one after the drop reached the transport.
    ASSERT_EQ(log->sent.size(), 1u);
    EXPECT_EQ(log->sent[0], (Bytes{0, 0, 0, 7, 0, 0, 5}));
}

// --- heartbeat ---

TEST_F(NetworkManagerTest, HeartbeatIsTimedFromTheFirstRequestToTheReply) {
    manager->set_HEARTBEAT_C_CODE(5);
    manager->set_HEARTBEAT_S_CODE(6);
    FakeSocketClient& fake = ConnectFake();
    // Zero before the first measurement, not some large starting value.
    EXPECT_EQ(manager->MinHeartBeatDurationMs(), 0);
    manager->Send(0, 5, {});
    frames.clock().AdvanceSeconds(0.004);
    manager->Send(0, 5, {}); // outstanding already: not timed again
    frames.clock().AdvanceSeconds(0.0083);
    fake.Deliver(ServerFrame(0, 6, 0, {}));
    // 4 ms and 8.3 ms make 12.3 ms, which is rounded up to 13. Timed from the second request it
    // would have been 9.
    EXPECT_EQ(manager->HeartBeatDurationMs(), 13);
    EXPECT_EQ(manager->Channel()->Heartbeat().HeartbeatTimes(), 1);
    EXPECT_EQ(manager->MinHeartBeatDurationMs(), 13);
    EXPECT_EQ(manager->MaxHeartBeatDurationMs(), 13);
    EXPECT_EQ(manager->AvgHeartBeatDurationMs(), 13);

    // A reply without an outstanding request is not timed; the next one is.
    fake.Deliver(ServerFrame(0, 6, 0, {}));
    manager->Send(0, 5, {});
    frames.clock().AdvanceSeconds(0.030);
    fake.Deliver(ServerFrame(0, 6, 0, {}));
    EXPECT_EQ(manager->Channel()->Heartbeat().HeartbeatTimes(), 2);
    EXPECT_EQ(manager->HeartBeatDurationMs(), 30);
    EXPECT_EQ(manager->MinHeartBeatDurationMs(), 13);
    EXPECT_EQ(manager->MaxHeartBeatDurationMs(), 30);
    // (13 + 30) / 2 is 21.5, reported as the whole number 21.
    EXPECT_EQ(manager->AvgHeartBeatDurationMs(), 21);

    // Replies still reach Lua like any frame.
    Step();
    // Two timed replies and the one that had no request.
    EXPECT_EQ(FramesOnly().size(), 3u);

    // Connect and Close clear the last figure only; the reset clears all.
    manager->Close();
    EXPECT_EQ(manager->HeartBeatDurationMs(), 0);
    EXPECT_EQ(manager->MaxHeartBeatDurationMs(), 30);
    manager->ResetHeartbeatRecord();
    EXPECT_EQ(manager->MaxHeartBeatDurationMs(), 0);
    EXPECT_EQ(manager->MinHeartBeatDurationMs(), 0);
    EXPECT_EQ(manager->AvgHeartBeatDurationMs(), 0);
    EXPECT_EQ(manager->Channel()->Heartbeat().HeartbeatTimes(), 0);
}

// The send time has to be noted before the frame goes to the transport. Noted afterwards, this
// reply would find no request to settle, and the request would then stay outstanding after its
// answer had come.
TEST_F(NetworkManagerTest, ReplyArrivingBeforeSendReturnsIsStillTimed) {
    manager->set_HEARTBEAT_C_CODE(5);
    manager->set_HEARTBEAT_S_CODE(6);
    ConnectFake();
    // Runs inside Send: the clock moves 2 ms and the reply is delivered before Send returns.
    log->answer = [this](FakeSocketClient& client, const Bytes&) {
        frames.clock().AdvanceSeconds(0.002);
        client.Deliver(ServerFrame(0, 6, 0, {}));
    };
    manager->Send(0, 5, {});
    EXPECT_EQ(manager->Channel()->Heartbeat().HeartbeatTimes(), 1);
    EXPECT_EQ(manager->HeartBeatDurationMs(), 2);
    EXPECT_EQ(manager->Channel()->Heartbeat().SendHeartbeatTime(), 0) << "nothing left outstanding";
}

// Opcodes are 16 bits wide and -1 cut to 16 bits is 65535, so the codes must be compared at full
// width. A setting of -1 thus switches the timing off.
TEST_F(NetworkManagerTest, HeartbeatSettingsOutsideTheOpcodeRangeNeverMatch) {
    manager->set_HEARTBEAT_C_CODE(-1);
    manager->set_HEARTBEAT_S_CODE(-1);
    FakeSocketClient& fake = ConnectFake();
    manager->Send(0, 65535, {});
    EXPECT_EQ(manager->Channel()->Heartbeat().SendHeartbeatTime(), 0);
    // Opcode 0 now starts a real request, so the reply below fails to count only because of the
    // server code.
    manager->set_HEARTBEAT_C_CODE(0);
    manager->Send(0, 0, {});
    frames.clock().AdvanceSeconds(0.002);
    fake.Deliver(ServerFrame(0, 65535, 0, {}));
    EXPECT_EQ(manager->Channel()->Heartbeat().HeartbeatTimes(), 0);
}

// --- transports and connections ---

TEST_F(NetworkManagerTest, TransportIsMadeOfTheTypeInPlaceWhenFirstNeeded) {
    manager->set_UseSocketType(NetworkManager::SocketType::WebSocket);
    EXPECT_FALSE(manager->Connected());
    manager->Reconnect(); // nothing without a transport
    manager->Connect("ws://game.example/", 0, 1000);
    manager->set_UseSocketType(NetworkManager::SocketType::LegacySocket);
    manager->Connect("ws://game.example/", 0, 1000); // the transport's own type stays
    manager->Close();
    manager->Connect("game.example", 7000, 1000);
    // Three entries for three Connect calls: asking for the state or reconnecting without a
    // transport made none.
    EXPECT_EQ(madeTypes, (std::vector<NetworkManager::SocketType>{NetworkManager::SocketType::WebSocket,
                                                                 NetworkManager::SocketType::WebSocket,
                                                                 NetworkManager::SocketType::LegacySocket}));
    manager->Reconnect();
    // Only the second Reconnect reached a transport.
    EXPECT_EQ(log->reconnects, 1);
}

// With no factory and a type no built-in transport matches, the getter returns null while Connect
// throws.
TEST_F(NetworkManagerTest, UnknownSocketTypeLeavesConnectWithAnError) {
    manager->set_ClientFactory(nullptr);
    manager->set_UseSocketType(static_cast<NetworkManager::SocketType>(7));
    EXPECT_EQ(manager->Client(), nullptr);
    EXPECT_THROW(manager->Connect("game.example", 1, 1), System::InvalidOperationException);
    EXPECT_FALSE(manager->Connected());
}

TEST_F(NetworkManagerTest, ReplacedTransportCanNotReachTheNewConnection) {
    // No Step before the second connection, so the first one's status and frame are still queued
    // when it is replaced.
    FakeSocketClient& first = ConnectFake();
    // The second frame is 13 bytes long, and cutting it at 10 leaves a partial frame in the stream
    // as well.
    first.Deliver(Concat({ServerFrame(0, 1, 0, Text("undelivered")), Slice(ServerFrame(0, 2, 0, Text("half")), 0, 10)}));
    // Keep the first transport's callbacks: its thread might still be finishing.
    auto lateConnect = first.m_OnConnect;
    // Copied, because the manager owns the transport and the list of fakes holds bare pointers
    // that don't keep it alive.
    auto lateReceive = first.m_OnReceive;

    FakeSocketClient& second = ConnectFake();
    const Bytes stale = ServerFrame(0, 66, 0, Text("stale"));
    lateReceive(stale.data(), static_cast<int>(stale.size()));
    lateConnect(ConnectStatus::FAILED);
    EXPECT_EQ(manager->PendingStreamBytes(), 0u) << "the new connection starts on an empty stream";
    second.Deliver(ServerFrame(0, 3, 0, Text("fresh")));
    Step();
    // A single connected status: that of the first connection was dropped together with its frame.
    EXPECT_EQ(deliveries, (std::vector<Delivery>{StatusOf(NetworkState::Connected), FrameOf(0, 3, 0, Text("fresh"))}));
}

// Close leaves what the closed link queued; a link made after it (the
// transport getter) shares the queue, but none of those records reaches the
// receive callback or the new link's count.
TEST_F(NetworkManagerTest, RecordsOfAClosedLinkNeverReachTheNextLink) {
    FakeSocketClient& first = ConnectFake();
    first.Deliver(Concat({ServerFrame(0, 1, 0, Text("old")), ServerFrame(0, 2, 0, Text("older"))}));
    // A compressed frame too, so that records with an unzipped payload are covered as well.
    first.Deliver(GzipServerFrame(0, 3, 0, Text("old, zipped")));
    manager->Close();
    const size_t closed = fakes.size();
    // After Close the getter makes a new transport and link by itself, without Connect, so the old
    // queue isn't cleared on the way.
    ASSERT_NE(manager->Client(), nullptr);
    ASSERT_EQ(fakes.size(), closed + 1);
    ASSERT_NE(manager->Link(), nullptr);
    FakeSocketClient& second = *fakes.back();
    second.Report(ConnectStatus::CONNECTED);
    second.Deliver(ServerFrame(0, 4, 0, Text("new")));
    Step();
    EXPECT_EQ(deliveries, (std::vector<Delivery>{StatusOf(NetworkState::Connected), FrameOf(0, 4, 0, Text("new"))}));
    EXPECT_EQ(manager->Link()->RecordsInFlight(), 0u) << "the old records are not counted back into the new link";
    // One record for the status and one for the frame.
    EXPECT_EQ(manager->Link()->SpareRecords(), 2u) << "the new link keeps its own two records only";
}

// Reconnect keeps the same transport, so here the partial frame must be dropped without a new link
// being made by Connect. Otherwise the first three bytes of the next frame would complete the old
// one and the stream would be cut in the wrong places.
TEST_F(NetworkManagerTest, ReconnectStartsTheNewConnectionOnAnEmptyStream) {
    FakeSocketClient& fake = ConnectFake();
    fake.Deliver(Slice(ServerFrame(0, 2, 0, Text("half")), 0, 10));
    manager->Reconnect();
    fake.Report(ConnectStatus::CONNECTED);
    fake.Deliver(ServerFrame(0, 3, 0, Text("whole")));
    Step();
    EXPECT_EQ(FramesOnly(), std::vector<Delivery>{FrameOf(0, 3, 0, Text("whole"))});
}

// The transport is updated once per engine frame. After Close the count stays at 3, as there is no
// transport left to step.
TEST_F(NetworkManagerTest, UpdateStepsTheTransportAndCloseDropsIt) {
    ConnectFake();
    Step(3);
    EXPECT_EQ(log->updates, 3);
    manager->Close();
    EXPECT_FALSE(manager->Connected());
    Step();
    EXPECT_EQ(log->updates, 3);
}

// --- delivery ---

TEST_F(NetworkManagerTest, CallbackErrorEndsThisFramesDeliveryAndTheRestFollowsNextFrame) {
    FakeSocketClient& fake = ConnectFake();
    int calls = 0;
    Manager::OnRecvDelegate throwing;
    // The assignment goes to the delegate base, as in the fixture's recorder.
    static_cast<System::Delegate<void(int32_t, uint8_t, int32_t, int32_t, Networking::ByteBufferView)>&>(throwing) =
        [&](int32_t, uint8_t, int32_t opcode, int32_t, Networking::ByteBufferView) {
            ++calls;
            if (opcode == 2) throw System::InvalidOperationException("script error");
        };
    manager->m_OnRecv = throwing;
    fake.Deliver(Concat({ServerFrame(0, 1, 0, {}), ServerFrame(0, 2, 0, {}), ServerFrame(0, 3, 0, {})}));
    Step();
    EXPECT_EQ(calls, 3) << "status, frame 1, frame 2";
    // The record that caused the error is used up: only frame 3 is left, and frame 2 isn't offered
    // again.
    EXPECT_EQ(manager->PendingRecords(), 1u);
    Step();
    EXPECT_EQ(calls, 4);
    EXPECT_EQ(manager->PendingRecords(), 0u);
}

// The delivery loop works on the live queue, not on a copy taken at the start. A callback that
// queued a record on each call would thus keep it running, which is why this one stops after two.
TEST_F(NetworkManagerTest, RecordsQueuedDuringDeliveryGoOutInTheSameFrame) {
    const Bytes frame = ServerFrame(0, 8, 0, Text("again"));
    Manager::OnRecvDelegate requeue;
    int calls = 0;
    static_cast<System::Delegate<void(int32_t, uint8_t, int32_t, int32_t, Networking::ByteBufferView)>&>(requeue) =
        [&](int32_t, uint8_t, int32_t, int32_t, Networking::ByteBufferView) {
            if (++calls < 3) manager->Recv(frame, 0, static_cast<int>(frame.size()));
        };
    manager->m_OnRecv = requeue;
    manager->Recv(frame, 0, static_cast<int>(frame.size()));
    Step();
    EXPECT_EQ(calls, 3);
}

// Connect is called while the old queue is being delivered. The loop must notice that the queue
// was cleared under it and not go on with frames 3 and 4.
TEST_F(NetworkManagerTest, CallbackThatConnectsAnewDropsTheRestOfTheOldQueue) {
    FakeSocketClient& fake = ConnectFake();
    // The connected status goes to the fixture's recorder, so the list below starts with the
    // frames.
    Step();
    std::vector<int32_t> opcodes;
    Manager::OnRecvDelegate reconnect;
    static_cast<System::Delegate<void(int32_t, uint8_t, int32_t, int32_t, Networking::ByteBufferView)>&>(reconnect) =
        [&](int32_t, uint8_t, int32_t opcode, int32_t, Networking::ByteBufferView) {
            opcodes.push_back(opcode);
            if (opcode == 2) manager->Connect("game.example", 7001, 3000);
        };
    manager->m_OnRecv = reconnect;
    fake.Deliver(Concat({ServerFrame(0, 1, 0, {}), ServerFrame(0, 2, 0, {}), ServerFrame(0, 3, 0, {})}));
    fake.Deliver(GzipServerFrame(0, 4, 0, Text("zipped")));
    Step();
    fakes.back()->Report(ConnectStatus::CONNECTED);
    fakes.back()->Deliver(ServerFrame(0, 5, 0, {}));
    Step();
    // The -1 is the opcode of the new connection's status record.
    EXPECT_EQ(opcodes, (std::vector<int32_t>{1, 2, -1, 5}));
    EXPECT_EQ(manager->PendingRecords(), 0u);
}

// The event is raised on a change only: the two frames on the carrier network give a single 1.
TEST_F(NetworkManagerTest, ReachabilityChangesRaiseTheEvent) {
    std::vector<int32_t> seen;
    manager->onValueChanged()->AddListener([&](int32_t value) { seen.push_back(value); });
    Step(); // the engine starts on a local area network, the manager at 0
    KilnEngine::Application::SetInternetReachability(KilnEngine::NetworkReachability::ReachableViaCarrierDataNetwork);
    Step(2);
    KilnEngine::Application::SetInternetReachability(KilnEngine::NetworkReachability::NotReachable);
    Step();
    EXPECT_EQ(seen, (std::vector<int32_t>{2, 1, 0}));
}

// --- seams ---

class ReleaseRecorder : public Manager::IRecvCallbackRelease {
public:
    // Keeps a copy, so that the tests can later compare which callback was released and in what
    // order.
    void Dispose(const Manager::OnRecvDelegate& callback) override { released.push_back(callback); }
    std::vector<Manager::OnRecvDelegate> released;
};

// The setter releases the callback it replaces, and destroying the manager releases the one in
// place. A direct write to the field releases nothing, so whoever writes there has to deal with
// the old callback.
TEST_F(NetworkManagerTest, ReplacingOnRecvReleasesTheOldCallbackAndTheFieldDoesNot) {
    auto release = std::make_shared<ReleaseRecorder>();
    Manager::RecvCallbackRelease::Set(release);
    const Manager::OnRecvDelegate first = manager->m_OnRecv;
    const Manager::OnRecvDelegate second = Recorder();
    manager->m_OnRecv = second; // direct write: nothing released
    EXPECT_TRUE(release->released.empty());
    manager->set_onRecv(first);
    ASSERT_EQ(release->released.size(), 1u);
    // The released one is the callback that was in the field just before the call, not the one the
    // fixture had set first.
    EXPECT_TRUE(release->released[0] == second);
    KilnEngine::Object::DestroyImmediate(manager);
    ASSERT_EQ(release->released.size(), 2u);
    EXPECT_TRUE(release->released[1] == first);
}

// Keeps the reference it was last given. As that is an engine reference and not a bare pointer, it
// can be asked after the manager is gone.
class DisplayRecorder : public Manager::IDebugInfoShowerNetMgr {
public:
    void SetNetMgr(KilnEngine::Ref<Manager::NetworkManager> netMgr) override { this->netMgr = netMgr; }
    KilnEngine::Ref<Manager::NetworkManager> netMgr;
};

TEST_F(NetworkManagerTest, WakingRegistersWithTheDebugInformationDisplay) {
    auto display = std::make_shared<DisplayRecorder>();
    Manager::DebugInfoShowerNetMgr::Set(display);
    // The fixture's manager woke before this display was set, so it has to go for a new one to
    // wake and register.
    ManagerBuilder::Destroy<NetworkManager>();
    Step();
    KilnEngine::Ref<NetworkManager> woken = ManagerBuilder::Get<NetworkManager>();
    EXPECT_TRUE(display->netMgr == woken);
    KilnEngine::Object::DestroyImmediate(woken);
    EXPECT_FALSE(display->netMgr) << "a destroyed manager reads as null";
}

// The close count is read from the shared log, which the fixture holds, so it can still be read
// once the manager and its transport are gone.
TEST_F(NetworkManagerTest, DestroyClosesTheTransportAndForgetsTheCallback) {
    ConnectFake();
    manager->Send(0, 1, {});
    KilnEngine::Object::DestroyImmediate(manager);
    EXPECT_EQ(log->closes, 1);
}

} // namespace
