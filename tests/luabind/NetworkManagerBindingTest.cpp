// Manager.NetworkManager, its nested types, NetworkState and PlaybackManager
// as a Lua script uses them, over the game connection tests' scripted
// transport, on the binding fixture's state (every module bound, the
// binder's delegate types).

#include "client/gameserver/GameServerTestSupport.h"
#include "luabind/BindingTestSupport.h"

#include "client/gameserver/NetworkManager.h"
#include "client/gameserver/PlaybackManager.h"
#include "foundation/manager/ManagerBuilder.h"
#include "foundation/zipping/GZipCodec.h"

#include "luart/LuaDelegateHold.h"

#include "kiln/engine/Object.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using GameServerTests::Bytes;
using GameServerTests::FakeSocketClient;
using GameServerTests::ServerFrame;
using GameServerTests::Text;
using Manager::NetworkManager;

// Puts a fake transport under the real manager: scripts drive the manager, and the tests play the
// server and read what was sent.
class NetworkManagerBindingTest : public BindingTests::BindingTest {
protected:
    NetworkManagerBindingTest() {
        network = ManagerBuilder::Get<NetworkManager>();
        // The manager calls this when it needs a connection. The lambda captures the fixture,
        // which is why the manager is destroyed in the fixture's destructor.
        network->set_ClientFactory([this](NetworkManager::SocketType type, Networking::ISocketClient::ConnectCallback c,
                                          Networking::ISocketClient::ReceiveCallback r)
                                       -> std::unique_ptr<Networking::ISocketClient> {
            madeType = type;
            auto client = std::make_unique<FakeSocketClient>(std::move(c), std::move(r), transportLog);
            // The address is taken before ownership moves to the manager. The pointer is valid
            // only while the manager keeps this client; the log is shared and outlives it.
            transport = client.get();
            return client;
        });
    }
    ~NetworkManagerBindingTest() override {
        // The manager's callback holds Lua functions: it goes before the state.
        if (network) KilnEngine::Object::DestroyImmediate(network);
    }

    KilnEngine::Ref<NetworkManager> network;
    // What the scripts' transports were asked to do.
    std::shared_ptr<FakeSocketClient::Log> transportLog = std::make_shared<FakeSocketClient::Log>();
    // Null until a script connects.
    FakeSocketClient* transport = nullptr;
    // Starts as the other type, so reading WebSocket later shows that the factory was given the
    // script's choice.
    NetworkManager::SocketType madeType = NetworkManager::SocketType::LegacySocket;
};

TEST_F(NetworkManagerBindingTest, ConstantsEnumAndFiguresReadAsTheProgramHasThem) {
    // The three numbers 0, 1 and 2 are joined as text, so this pins each value and not their sum.
    EXPECT_EQ(Result("return Manager.NetworkState.Connected .. Manager.NetworkState.Disconnected .. "
                     "Manager.NetworkState.Received"),
              "012");
    EXPECT_EQ(Result("return Manager.NetworkManager.RECV_HEADER_LENGTH + Manager.NetworkManager.SEND_HEADER_LENGTH"), "16");
    EXPECT_EQ(Result("return tostring(Manager.NetworkManager.Instance.UseSocketType == "
                     "Manager.NetworkManager.SocketType.LegacySocket)"),
              "true");
    // No heartbeat has been exchanged yet, so all four figures are zero.
    EXPECT_EQ(Result("local nm = Manager.NetworkManager.Instance\n"
                     "return nm.MinHeartBeatDurationMs + nm.MaxHeartBeatDurationMs + nm.AvgHeartBeatDurationMs + "
                     "nm.HeartBeatDurationMs"),
              "0");
    EXPECT_NE(Result("Manager.NetworkManager.Instance.HeartBeatDurationMs = 3"), "") << "read only";
    // With 5 and 6 the result is 56; crossed fields would give 65.
    EXPECT_EQ(Result("local nm = Manager.NetworkManager.Instance\n"
                     "nm.HEARTBEAT_C_CODE = 5; nm.HEARTBEAT_S_CODE = 6\n"
                     "return nm.HEARTBEAT_C_CODE * 10 + nm.HEARTBEAT_S_CODE"),
              "56");
    // Reads the C++ object directly, which also shows that the script's Instance is this same
    // manager.
    EXPECT_EQ(network->HEARTBEAT_S_CODE(), 6);
}

TEST_F(NetworkManagerBindingTest, ScriptConnectsSendsAndReceivesThroughItsCallback) {
    ASSERT_EQ(Run("nm = Manager.NetworkManager.Instance\n"
                  "nm.UseSocketType = Manager.NetworkManager.SocketType.WebSocket\n"
                  "got = {}\n"
                  "nm.onRecv = function(state, chk, op, err, payload)\n"
                  "  got[#got + 1] = state .. ':' .. chk .. ':' .. op .. ':' .. err .. ':' .. payload\n"
                  "end\n"
                  "nm:Connect('ws://game.example/', 0, 2500)"),
              "");
    // The client is made during Connect itself, before any frame. This asserts because the pointer
    // is used below.
    ASSERT_NE(transport, nullptr);
    EXPECT_EQ(madeType, NetworkManager::SocketType::WebSocket);
    EXPECT_EQ(transportLog->host, "ws://game.example/");
    EXPECT_EQ(transportLog->timeoutMillis, 2500);
    transport->Report(Networking::ConnectStatus::CONNECTED);
    // Explicit lengths keep the zero byte, at which a plain C string would end.
    transport->Deliver(ServerFrame(4, 300, 7, Text(std::string("hi\0there", 8))));
    frames.Step();
    // The connection arrives first as state 0 with op -1 and an empty payload, then the frame as
    // state 2. The two parts are 9 and 18 bytes; with the separator that makes 28.
    EXPECT_EQ(Result("return table.concat(got, '|')"), std::string("0:0:-1:0:|2:4:300:7:hi\0there", 28));
    EXPECT_EQ(Result("return #got[2]"), "18") << "the payload is a byte string with its zero byte";

    ASSERT_EQ(Run("nm:Send(1, 513, 'abc')\nnm:Send(2, 514, nil)"), "");
    ASSERT_EQ(transportLog->sent.size(), 2u);
    // Four length bytes, high byte first, count the whole frame: 7 of header and 3 of payload make
    // 10. The next byte is the 1 passed first, and 513 is 2 * 256 + 1, sent as 2, 1.
    EXPECT_EQ(transportLog->sent[0], (Bytes{0, 0, 0, 10, 1, 2, 1, 'a', 'b', 'c'}));
    // A nil payload sends the header alone, so the length is 7.
    EXPECT_EQ(transportLog->sent[1], (Bytes{0, 0, 0, 7, 2, 2, 2}));
    EXPECT_EQ(Result("return tostring(nm:Connected())"), "true");
    ASSERT_EQ(Run("nm:Close()"), "");
    // The state changes at once, without a frame in between.
    EXPECT_EQ(Result("return tostring(nm:Connected())"), "false");
}

TEST_F(NetworkManagerBindingTest, RecvAndDecompressTakeByteStrings) {
    const Bytes zipped = Zipping::GZipCodec::Compress(Bytes{'z', 'i', 'p'});
    // Compressed data may contain zero bytes, so it is pushed with its length instead of being
    // pasted into a script.
    lua_pushlstring(L, reinterpret_cast<const char*>(zipped.data()), zipped.size());
    lua_setglobal(L, "zipped");
    EXPECT_EQ(Result("return Manager.NetworkManager.DecompressLuaBytes(zipped)"), "zip");
    // Input that isn't GZip raises a Lua error, which Result returns as text.
    EXPECT_NE(Result("return Manager.NetworkManager.DecompressLuaBytes('plain text')").find("error:"), std::string::npos);

    const Bytes frame = ServerFrame(0, 9, 0, Text("replayed"));
    lua_pushlstring(L, reinterpret_cast<const char*>(frame.data()), frame.size());
    lua_setglobal(L, "frame");
    // No connection is needed: Recv takes the bytes as if they had come from the transport. The
    // function is wrapped in the delegate type explicitly here.
    ASSERT_EQ(Run("nm = Manager.NetworkManager.Instance\n"
                  "nm.m_OnRecv = Manager.NetworkManager.OnRecvDelegate(function(s, c, op, e, p) last = op .. p end)\n"
                  "nm:Recv(frame, 0, #frame)"),
              "");
    frames.Step();
    EXPECT_EQ(Result("return last"), "9replayed");
    // Starting at 1 with the full length runs one byte past the end.
    EXPECT_NE(Result("nm:Recv(frame, 1, #frame)"), "") << "a range outside the bytes is an error";
}

TEST_F(NetworkManagerBindingTest, ReplacingOnRecvReleasesTheLuaFunctionTheFieldDoesNot) {
    ASSERT_EQ(Run("nm = Manager.NetworkManager.Instance\n"
                  "nm.m_OnRecv = function() end"),
              "");
    // The copy keeps the delegate's entries reachable after the field is replaced, so their state
    // can still be asked for.
    const Manager::OnRecvDelegate first = network->m_OnRecv;
    ASSERT_EQ(Run("nm.m_OnRecv = function() end"), "");
    const Manager::OnRecvDelegate second = network->m_OnRecv;
    ASSERT_EQ(Run("nm.onRecv = function() end"), "");
    // Looks for the first entry tagged with a Lua hold and asks whether it was released; without
    // such an entry the answer is false.
    auto released = [](const Manager::OnRecvDelegate& d) {
        for (const auto& entry : d.Entries())
            if (auto* hold = dynamic_cast<LuaInterface::LuaDelegateHold*>(entry.tag.get())) return hold->IsReleased();
        return false;
    };
    EXPECT_FALSE(released(first)) << "a direct write of m_OnRecv releases nothing";
    EXPECT_TRUE(released(second));
}

TEST_F(NetworkManagerBindingTest, NetworkEventTakesLuaListenersAndReportsReachability) {
    // Removal needs the very same function value, hence the local: 7 is recorded, 8 is not. The
    // listener then goes on the manager's own event.
    ASSERT_EQ(Run("seen = {}\n"
                  "local listener = function(v) seen[#seen + 1] = v end\n"
                  "local ev = Manager.NetworkManager.NetworkEvent.New()\n"
                  "ev:AddListener(listener)\n"
                  "ev:Invoke(7)\n"
                  "ev:RemoveListener(listener)\n"
                  "ev:Invoke(8)\n"
                  "Manager.NetworkManager.Instance.onValueChanged:AddListener(listener)"),
              "");
    frames.Step();
    // The 2 comes from the manager during the frame; no script invoked that event.
    EXPECT_EQ(Result("return table.concat(seen, ',')"), "7,2");
}

TEST_F(NetworkManagerBindingTest, PlaybackManagerIsReachable) {
    // Only looks the method up, so no download starts.
    EXPECT_EQ(Result("return type(Manager.PlaybackManager.Instance.Download)"), "function");
    EXPECT_NE(Result("Manager.PlaybackManager.Instance:Download()"), "") << "the address is required";
}

} // namespace
