// The game server connection as the Lua game sees it: Manager.NetworkManager
// (its operations, fields, heartbeat figures, the receive callback and its
// delegate type OnRecvDelegate), Manager.NetworkManager.SocketType and
// Manager.NetworkManager.NetworkEvent, the Manager.NetworkState constants
// and Manager.PlaybackManager. Until the module tree can hand out managers,
// Manager.NetworkManager.Instance gives the one on the "Manager" object.
//
// Byte arguments take a Lua string, a byte array or nil (no bytes); the
// payload reaches the receive callback as a byte string. Registering also
// installs the release of the Lua function behind a replaced receive
// callback (LuaUtil.Dispose), which the connection itself can't reach.

#include "luabind/ByteBufferViewStack.h"
#include "luabind/LuaDelegateConstructor.h"
#include "luabind/ModuleBindings.h"

#include "startup/lua/LuaUtil.h"

#include "client/gameserver/NetworkManager.h"
#include "client/gameserver/NetworkState.h"
#include "client/gameserver/PlaybackManager.h"
#include "client/gameserver/seams/RecvCallbackRelease.h"
#include "foundation/manager/ManagerBuilder.h"

#include "luart/LuaArray.h"
#include "luart/LuaByteBuffer.h"
#include "luart/LuaMemberGuard.h"
#include "luart/LuaOverload.h"
#include "luart/LuaStack.h"
#include "luart/LuaState.h"

#include "kiln/base/Delegate.h"
#include "kiln/base/Exceptions.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace LuaFramework::Bindings {

namespace {

using LuaInterface::LuaCheck;
using LuaInterface::LuaCheckArgCount;
using LuaInterface::LuaPush;
using Manager::NetworkEvent;
using Manager::NetworkManager;
using Manager::OnRecvDelegate;
using Manager::PlaybackManager;

// Lets the connection give up a receive callback without depending on the Lua side: the connection
// knows the IRecvCallbackRelease interface, and this class passes the call on to LuaUtil.
// BindNetworkManager installs the one instance. The callback is borrowed for the length of the
// call.
class LuaRecvCallbackRelease final : public Manager::IRecvCallbackRelease {
public:
    void Dispose(const OnRecvDelegate& callback) override { LuaUtil::Dispose(callback); }
};

// Resolves the manager in stack slot 1 for the member functions below. A value of the right type
// can still be an empty reference, and that case throws here so that no caller dereferences it.
// The returned C++ reference doesn't keep the manager alive, so use it within the current call and
// don't store it.
NetworkManager& Self(lua_State* L) {
    KilnEngine::Ref<NetworkManager> self = LuaCheck<KilnEngine::Ref<NetworkManager>>(L, 1);
    if (!self) throw System::NullReferenceException("Manager.NetworkManager: the manager is gone");
    return *self.operator->();
}

// Bytes of a string (borrowed from the stack), a byte array (copied into
// `keep`) or nil.
std::span<const uint8_t> BytesArg(lua_State* L, int idx, std::vector<uint8_t>& keep) {
    // A missing argument and an explicit nil both give an empty span. Callers that check the
    // argument count first still need the nil to be written out.
    if (lua_isnoneornil(L, idx)) return {};
    // Tests the exact type because lua_isstring also accepts numbers, and lua_tolstring would then
    // turn the number on the stack into a string.
    if (lua_type(L, idx) == LUA_TSTRING) {
        size_t length = 0;
        const char* text = lua_tolstring(L, idx, &length);
        // The length comes from Lua and not from a search for a terminator, so zero bytes inside
        // the payload survive: "a\0b" gives 3 bytes. The span points into Lua's string and is good
        // while that string stays on the stack.
        return {reinterpret_cast<const uint8_t*>(text), length};
    }
    // The span returned next points into the caller's vector, so `keep` must outlive every use of
    // the span and must not be changed in between.
    keep = LuaCheck<std::vector<uint8_t>>(L, idx);
    return keep;
}

// --- NetworkManager ---

int GetInstance(lua_State* L) {
    // Asks ManagerBuilder on every read and keeps nothing here, so a script that reads Instance
    // again gets the current answer.
    LuaPush(L, ManagerBuilder::Get<NetworkManager>());
    return 1;
}

int Connect(lua_State* L) {
    // The count includes the manager itself: manager:Connect(a, b, c) arrives as four values, with
    // the string in slot 2 and the integers in slots 3 and 4.
    LuaCheckArgCount(L, 4);
    NetworkManager& self = Self(L);
    self.Connect(LuaCheck<std::string>(L, 2), LuaCheck<int32_t>(L, 3), LuaCheck<int32_t>(L, 4));
    return 0;
}

int Close(lua_State* L) {
    LuaCheckArgCount(L, 1);
    Self(L).Close();
    return 0;
}

int Connected(lua_State* L) {
    LuaCheckArgCount(L, 1);
    LuaPush(L, Self(L).Connected());
    return 1;
}

int Reconnect(lua_State* L) {
    LuaCheckArgCount(L, 1);
    Self(L).Reconnect();
    return 0;
}

// The payload may be nil but can't be left out. manager:Send(1, 300, nil) arrives as four values
// and sends an empty span, while manager:Send(1, 300) arrives as three and fails the count.
int Send(lua_State* L) {
    LuaCheckArgCount(L, 4);
    NetworkManager& self = Self(L);
    const auto chkCode = LuaCheck<uint8_t>(L, 2);
    const auto opcode = LuaCheck<uint16_t>(L, 3);
    // Declared ahead of the call so that a copied byte array stays alive until Send returns.
    std::vector<uint8_t> keep;
    self.Send(chkCode, opcode, BytesArg(L, 4, keep));
    return 0;
}

int Recv(lua_State* L) {
    LuaCheckArgCount(L, 4);
    NetworkManager& self = Self(L);
    std::vector<uint8_t> keep;
    const std::span<const uint8_t> buffer = BytesArg(L, 2, keep);
    self.Recv(buffer, LuaCheck<int32_t>(L, 3), LuaCheck<int32_t>(L, 4));
    return 0;
}

// A static function, so the data is in slot 1 and scripts call it with a dot; a colon call would
// add the class as a first argument and fail the count. Wrapping the result in LuaByteBuffer
// selects the byte buffer form of LuaPush over the one for a plain vector.
int DecompressLuaBytes(lua_State* L) {
    LuaCheckArgCount(L, 1);
    std::vector<uint8_t> keep;
    LuaPush(L, LuaInterface::LuaByteBuffer(NetworkManager::DecompressLuaBytes(BytesArg(L, 1, keep))));
    return 1;
}

int ResetHeartbeatRecord(lua_State* L) {
    LuaCheckArgCount(L, 1);
    Self(L).ResetHeartbeatRecord();
    return 0;
}

int GetHeartbeatC(lua_State* L) {
    LuaPush(L, Self(L).HEARTBEAT_C_CODE());
    return 1;
}
// The setters here share one pattern: the manager is resolved from slot 1 first, then the new
// value is read from slot 2. A manager that is gone is therefore reported before a bad value, and
// a value that fails its check leaves the manager unchanged.
int SetHeartbeatC(lua_State* L) {
    NetworkManager& self = Self(L);
    self.set_HEARTBEAT_C_CODE(LuaCheck<int16_t>(L, 2));
    return 0;
}
int GetHeartbeatS(lua_State* L) {
    LuaPush(L, Self(L).HEARTBEAT_S_CODE());
    return 1;
}
int SetHeartbeatS(lua_State* L) {
    NetworkManager& self = Self(L);
    self.set_HEARTBEAT_S_CODE(LuaCheck<int16_t>(L, 2));
    return 0;
}
int GetUseSocketType(lua_State* L) {
    LuaPush(L, Self(L).UseSocketType());
    return 1;
}
int SetUseSocketType(lua_State* L) {
    NetworkManager& self = Self(L);
    self.set_UseSocketType(LuaCheck<Networking::SocketType>(L, 2));
    return 0;
}
int GetOnValueChanged(lua_State* L) {
    LuaPush(L, Self(L).onValueChanged());
    return 1;
}
int SetOnValueChanged(lua_State* L) {
    NetworkManager& self = Self(L);
    self.set_onValueChanged(LuaCheck<std::shared_ptr<NetworkEvent>>(L, 2));
    return 0;
}
int GetOnRecvField(lua_State* L) {
    LuaPush(L, Self(L).m_OnRecv);
    return 1;
}
// Writes the field itself and doesn't pass through set_onRecv, so nothing that setter does on
// replacement happens here. SetOnRecv below is the route through the property.
int SetOnRecvField(lua_State* L) {
    NetworkManager& self = Self(L);
    self.m_OnRecv = LuaCheck<OnRecvDelegate>(L, 2);
    return 0;
}
int GetOnRecv(lua_State* L) {
    LuaPush(L, Self(L).onRecv());
    return 1;
}
int SetOnRecv(lua_State* L) {
    NetworkManager& self = Self(L);
    self.set_onRecv(LuaCheck<OnRecvDelegate>(L, 2));
    return 0;
}
int GetMaxFrameLength(lua_State* L) {
    LuaPush(L, Self(L).MaxFrameLength());
    return 1;
}
int SetMaxFrameLength(lua_State* L) {
    NetworkManager& self = Self(L);
    self.set_MaxFrameLength(LuaCheck<int32_t>(L, 2));
    return 0;
}

// One template serves the heartbeat figures: the getter is a template argument, so every figure
// gets its own plain C function without any stored data. A getter must be const and return int32_t
// to fit.
template <int32_t (NetworkManager::*Getter)() const>
int GetFigure(lua_State* L) {
    LuaPush(L, (Self(L).*Getter)());
    return 1;
}

// --- NetworkEvent ---

std::shared_ptr<NetworkEvent> Event(lua_State* L) {
    std::shared_ptr<NetworkEvent> event = LuaCheck<std::shared_ptr<NetworkEvent>>(L, 1);
    // Stops an empty event before a caller dereferences it. The pointer is handed back by value,
    // so the caller shares ownership for as long as it holds the result.
    if (!event) throw System::NullReferenceException("Manager.NetworkManager.NetworkEvent: no event");
    return event;
}

int NewEvent(lua_State* L) {
    LuaCheckArgCount(L, 0);
    LuaPush(L, std::make_shared<NetworkEvent>());
    return 1;
}
int AddListener(lua_State* L) {
    LuaCheckArgCount(L, 2);
    std::shared_ptr<NetworkEvent> event = Event(L);
    event->AddListener(LuaCheck<System::Action<int32_t>>(L, 2));
    return 0;
}
int RemoveListener(lua_State* L) {
    LuaCheckArgCount(L, 2);
    std::shared_ptr<NetworkEvent> event = Event(L);
    event->RemoveListener(LuaCheck<System::Action<int32_t>>(L, 2));
    return 0;
}
int RemoveAllListeners(lua_State* L) {
    LuaCheckArgCount(L, 1);
    Event(L)->RemoveAllListeners();
    return 0;
}
int Invoke(lua_State* L) {
    LuaCheckArgCount(L, 2);
    // The local pointer keeps the event alive while its listeners run, even if one of them drops
    // the last other reference to it.
    std::shared_ptr<NetworkEvent> event = Event(L);
    event->Invoke(LuaCheck<int32_t>(L, 2));
    return 0;
}

// --- PlaybackManager ---

int Download(lua_State* L) {
    // Two to four values are accepted: the manager, the url, then the two optional delegates. With
    // three, `callback` is read from slot 3 and `before` stays null; with one or five, the call is
    // refused before anything is read.
    const int count = lua_gettop(L);
    if (count < 2 || count > 4) LuaInterface::ThrowNoOverload(count);
    KilnEngine::Ref<PlaybackManager> self = LuaCheck<KilnEngine::Ref<PlaybackManager>>(L, 1);
    if (!self) throw System::NullReferenceException("Manager.PlaybackManager: the manager is gone");
    const std::string url = LuaCheck<std::string>(L, 2);
    PlaybackManager::Callback callback = count >= 3 ? LuaCheck<PlaybackManager::Callback>(L, 3) : nullptr;
    PlaybackManager::BeforeDecode before = count >= 4 ? LuaCheck<PlaybackManager::BeforeDecode>(L, 4) : nullptr;
    self->Download(url, std::move(callback), std::move(before));
    return 0;
}

int GetPlaybackInstance(lua_State* L) {
    LuaPush(L, ManagerBuilder::Get<PlaybackManager>());
    return 1;
}

} // namespace

void BindNetworkManager(LuaInterface::LuaState& state) {
    using LuaInterface::LuaMember;
    using LuaInterface::LuaVarGuard;
    // Installed ahead of the class registration, so the release is in place before a script can
    // reach the callback setters registered below.
    Manager::RecvCallbackRelease::Set(std::make_shared<LuaRecvCallbackRelease>());

    state.BeginModule("Manager");

    state.BeginStaticLibs("NetworkState");
    // This constant is separate from NetworkManager's Connected, which is a function that asks the
    // live connection.
    state.RegConstant("Connected", Manager::NetworkState::Connected);
    state.RegConstant("Disconnected", Manager::NetworkState::Disconnected);
    state.RegConstant("Received", Manager::NetworkState::Received);
    state.EndStaticLibs();

    state.BeginClass<NetworkManager>("NetworkManager", LuaInterface::LuaState::kRootClassName);
    state.RegConstant("RECV_HEADER_LENGTH", NetworkManager::RECV_HEADER_LENGTH);
    state.RegConstant("SEND_HEADER_LENGTH", NetworkManager::SEND_HEADER_LENGTH);
    // A null setter makes this a variable without a write path. The heartbeat figures further down
    // are registered the same way.
    state.RegVar("Instance", LuaVarGuard<"Instance", GetInstance>, nullptr);
    state.RegFunction("Connect", LuaMember<Connect>);
    state.RegFunction("Close", LuaMember<Close>);
    state.RegFunction("Connected", LuaMember<Connected>);
    state.RegFunction("Reconnect", LuaMember<Reconnect>);
    state.RegFunction("Send", LuaMember<Send>);
    state.RegFunction("Recv", LuaMember<Recv>);
    state.RegFunction("DecompressLuaBytes", LuaMember<DecompressLuaBytes>);
    state.RegFunction("ResetHeartbeatRecord", LuaMember<ResetHeartbeatRecord>);
    state.RegVar("HEARTBEAT_C_CODE", LuaVarGuard<"HEARTBEAT_C_CODE", GetHeartbeatC>,
                 LuaVarGuard<"HEARTBEAT_C_CODE", SetHeartbeatC>);
    state.RegVar("HEARTBEAT_S_CODE", LuaVarGuard<"HEARTBEAT_S_CODE", GetHeartbeatS>,
                 LuaVarGuard<"HEARTBEAT_S_CODE", SetHeartbeatS>);
    state.RegVar("UseSocketType", LuaVarGuard<"UseSocketType", GetUseSocketType>,
                 LuaVarGuard<"UseSocketType", SetUseSocketType>);
    state.RegVar("onValueChanged", LuaVarGuard<"onValueChanged", GetOnValueChanged>,
                 LuaVarGuard<"onValueChanged", SetOnValueChanged>);
    state.RegVar("m_OnRecv", LuaVarGuard<"m_OnRecv", GetOnRecvField>, LuaVarGuard<"m_OnRecv", SetOnRecvField>);
    state.RegVar("onRecv", LuaVarGuard<"onRecv", GetOnRecv>, LuaVarGuard<"onRecv", SetOnRecv>);
    state.RegVar("MaxFrameLength", LuaVarGuard<"MaxFrameLength", GetMaxFrameLength>,
                 LuaVarGuard<"MaxFrameLength", SetMaxFrameLength>);
    state.RegVar("MaxHeartBeatDurationMs",
                 LuaVarGuard<"MaxHeartBeatDurationMs", GetFigure<&NetworkManager::MaxHeartBeatDurationMs>>, nullptr);
    state.RegVar("MinHeartBeatDurationMs",
                 LuaVarGuard<"MinHeartBeatDurationMs", GetFigure<&NetworkManager::MinHeartBeatDurationMs>>, nullptr);
    state.RegVar("AvgHeartBeatDurationMs",
                 LuaVarGuard<"AvgHeartBeatDurationMs", GetFigure<&NetworkManager::AvgHeartBeatDurationMs>>, nullptr);
    state.RegVar("HeartBeatDurationMs",
                 LuaVarGuard<"HeartBeatDurationMs", GetFigure<&NetworkManager::HeartBeatDurationMs>>, nullptr);
    // Must stay before EndClass: the delegate type is registered inside the open class, which
    // gives scripts Manager.NetworkManager.OnRecvDelegate.
    RegDelegateConstructor<OnRecvDelegate>(state, "OnRecvDelegate");
    state.EndClass();

    // Types nested in the class, reached as Manager.NetworkManager.<name>.
    state.BeginModule("NetworkManager");
    state.BeginEnum<Networking::SocketType>("SocketType");
    // The values are listed by hand, so a new socket type stays unknown to scripts until it is
    // added here. Its script name comes from SocketTypeName and its number from the C++ enum.
    for (Networking::SocketType type : {Networking::SocketType::LegacySocket, Networking::SocketType::WebSocket,
                                        Networking::SocketType::WebSocketForWebGL})
        state.RegEnumValue(Networking::SocketTypeName(type), static_cast<int64_t>(type));
    state.EndEnum();
    state.BeginClass<NetworkEvent>("NetworkEvent", LuaInterface::LuaState::kRootClassName);
    state.RegFunction("New", LuaMember<NewEvent>);
    state.RegFunction("AddListener", LuaMember<AddListener>);
    state.RegFunction("RemoveListener", LuaMember<RemoveListener>);
    state.RegFunction("RemoveAllListeners", LuaMember<RemoveAllListeners>);
    state.RegFunction("Invoke", LuaMember<Invoke>);
    state.EndClass();
    // Leaves the nested NetworkManager module, so that PlaybackManager is registered directly in
    // Manager.
    state.EndModule();

    state.BeginClass<PlaybackManager>("PlaybackManager", LuaInterface::LuaState::kRootClassName);
    state.RegVar("Instance", LuaVarGuard<"Instance", GetPlaybackInstance>, nullptr);
    state.RegFunction("Download", LuaMember<Download>);
    state.EndClass();

    state.EndModule();
}

} // namespace LuaFramework::Bindings
