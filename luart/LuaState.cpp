/*
 * Runs one LuaJIT state: opens libraries, finds and runs chunks, and gives C++ shared handles to
 * Lua functions and tables. Libraries must be open before Start, which adds the chunk searcher and
 * loads the Lua sources through Require. Calls into Lua go through a protected call that turns
 * errors into LuaException and restores the stack height. A handle owns a registry slot, and a
 * table from value to slot number lets repeated lookups share one live handle. Slots of dead
 * handles and delayed disposals wait in queues until Collect frees them; once the release queue is
 * closed, the entry points that check it throw.
 */
#include "luart/LuaState.h"

#include "luart/LuaDelegateHold.h"
#include "luart/LuaException.h"
#include "luart/LuaFileUtils.h"
#include "luart/LuaFunction.h"
#include "luart/LuaTable.h"
#include "luart/LuaTrampoline.h"
#include "luart/RefReleaseQueue.h"
#include "luart/detail/LuaClassMeta.h"
#include "luart/detail/LuaInt64.h"
#include "luart/LuaCModules.h"

#include "kiln/base/Exceptions.h"

#include <utility>

extern "C" {
int luaopen_cjson(lua_State* L);
int luaopen_cjson_safe(lua_State* L);
int luaopen_lpeg(lua_State* L);
}

namespace LuaInterface {

namespace {
// Address used as the registry key of the owning LuaState.
char s_StateKey = 0;
// Start joins this to ToLuaDir with a slash, so FileSearcherBody leaves any dots in the joined
// name alone.
constexpr const char* kToLuaMain = "tolua";
// The index is the LuaValueKind number, also used for m_ValueMeta. Loops start at 1, so the null
// entry for kind 0 is not read.
const char* const kValueKindGlobals[] = {nullptr, "Vector2", "Vector3", "Vector4", "Quaternion", "Color"};

// Runs at the point of the error, before the stack unwinds, so the traceback still shows the
// failing calls. Level 1 leaves the handler's own frame out.
int TracebackHandler(lua_State* L) {
    const std::string message = DescribeLuaError(L, 1);
    luaL_traceback(L, L, message.c_str(), 1);
    return 1;
}

// Runs the function at the top (with `args` arguments above it) protected;
// a Lua error becomes LuaException, the stack is restored either way.
void ProtectedCall(lua_State* L, int args, int baseTop) {
    lua_pushcfunction(L, LuaGuard<TracebackHandler>);
    lua_insert(L, -(args + 2));
    // The handler now sits just below the function. With one argument on an otherwise empty stack
    // the order is handler, function, argument, so 3 - 1 - 1 gives index 1.
    const int handler = lua_gettop(L) - args - 1;
    if (lua_pcall(L, args, 0, handler) != 0) {
        // The text is copied out first, because lua_settop removes the error value from the stack.
        std::string text = DescribeLuaError(L, -1);
        lua_settop(L, baseTop);
        throw LuaException::FromHandlerText(std::move(text));
    }
    lua_settop(L, baseTop);
}

// package.loaders entry: chunks through the current LuaFileUtils.
int FileSearcherBody(lua_State* L) {
    const std::string name = luaL_checkstring(L, 1);
    std::string file = name;
    // "a.b" module names map to "a/b" files; names with '/' are kept.
    if (file.find('/') == std::string::npos)
        for (char& c : file)
            if (c == '.') c = '/';
    size_t length = 0;
    const uint8_t* bytes = LuaFileUtils::Instance().ReadFile(file, length);
    // A missing file is no error here: require collects the returned string into its own message
    // and tries the next searcher.
    if (!bytes) {
        std::string message = "\n\tno file '";
        message.append(LuaFileUtils::WithLuaExtension(file)).append("' in the chunk loader");
        lua_pushlstring(L, message.data(), message.size());
        return 1;
    }
    // The leading "@" tells Lua that the chunk name is a file name, so error positions print as
    // path and line.
    std::string chunkName = "@";
    chunkName.append(LuaFileUtils::WithLuaExtension(file));
    if (luaL_loadbuffer(L, reinterpret_cast<const char*>(bytes), length, chunkName.c_str()) != 0)
        throw LuaException("error loading module '" + name + "': " + DescribeLuaError(L, -1));
    return 1;
}

// Returns the registry reference of a new table. A null mode gives a strong table whose keys and
// values stay alive; "v" lets the collector take values that nothing else holds.
int NewRegistryTable(lua_State* L, const char* mode) {
    lua_newtable(L);
    if (mode) {
        lua_newtable(L);
        lua_pushstring(L, mode);
        lua_setfield(L, -2, "__mode");
        lua_setmetatable(L, -2);
    }
    return luaL_ref(L, LUA_REGISTRYINDEX);
}
} // namespace

LuaState::LuaState(LuaStateSettings settings)
    : m_Settings(std::move(settings)), m_Queue(std::make_shared<detail::RefReleaseQueue>()) {
    m_L = luaL_newstate();
    if (!m_L) throw System::InvalidOperationException("LuaState: LuaJIT could not create a state");
    // The registry is shared by all coroutines of the state, so Get finds this entry from any of
    // them. It is stored before the class setup below, which can therefore already rely on Get.
    lua_pushlightuserdata(m_L, &s_StateKey);
    lua_pushlightuserdata(m_L, this);
    lua_rawset(m_L, LUA_REGISTRYINDEX);
    m_FunctionRefsRef = NewRegistryTable(m_L, nullptr);
    m_TableRefsRef = NewRegistryTable(m_L, nullptr);
    m_ObjectCacheRef = NewRegistryTable(m_L, "v");
    lua_pushcfunction(m_L, LuaGuard<TracebackHandler>);
    m_TracebackRef = luaL_ref(m_L, LUA_REGISTRYINDEX);
    detail::InstallClassMeta(m_L);
    detail::InstallInt64(m_L);
    RegisterRootClass();
}

LuaState::~LuaState() {
    try {
        Collect();
    } catch (...) {
        // Closing anyway; lua_close frees every slot.
    }
    // Delegates are cleared while the queue is open and the Lua state still exists. The queue is
    // closed before lua_close, so handles that outlive this object, which share the queue, can see
    // that the state is gone.
    m_Delegates.Clear();
    m_Queue->Close();
    m_Refs.clear();
    lua_close(m_L);
}

// Leaves the stack as it was. A state without the entry yields nil, which lua_touserdata turns
// into nullptr.
LuaState* LuaState::Get(lua_State* L) noexcept {
    lua_pushlightuserdata(L, &s_StateKey);
    lua_rawget(L, LUA_REGISTRYINDEX);
    void* state = lua_touserdata(L, -1);
    lua_pop(L, 1);
    return static_cast<LuaState*>(state);
}

void LuaState::ThrowIfClosed() const {
    if (m_Queue->IsClosed()) throw System::ObjectDisposedException("LuaState is closed");
}

void LuaState::OpenLibs() {
    // Must come first: OpenLib needs the package table that this creates.
    luaL_openlibs(m_L); // LuaJIT's set includes bit, jit and ffi
    OpenLib("lpeg", luaopen_lpeg);
    for (const auto& module : detail::ExtraCModules()) OpenLib(module.Name, module.Opener);
}

void LuaState::OpenCJson() {
    OpenLib("cjson", luaopen_cjson);
    // The safe variant returns nil plus a message on bad input instead of raising,
    // which is what scripts requiring "cjson.safe" count on.
    OpenLib("cjson.safe", luaopen_cjson_safe);
}

void LuaState::OpenLib(const char* name, lua_CFunction opener) {
    const int top = lua_gettop(m_L);
    lua_getglobal(m_L, "package");
    if (!lua_istable(m_L, -1)) {
        lua_settop(m_L, top);
        throw System::InvalidOperationException(std::string("LuaState.OpenLib(") + name + "): open the standard libraries first");
    }
    lua_getfield(m_L, -1, "loaded");
    const int loaded = lua_gettop(m_L);
    lua_pushcfunction(m_L, opener);
    lua_pushstring(m_L, name);
    // The opener's first result becomes the module.
    lua_pushcfunction(m_L, LuaGuard<TracebackHandler>);
    // Moves the handler below the opener. From an empty stack, package is 1, loaded 2, handler 3,
    // opener 4 and name 5, hence loaded + 1 as the handler index.
    lua_insert(m_L, -3);
    if (lua_pcall(m_L, 1, 1, loaded + 1) != 0) {
        std::string text = DescribeLuaError(m_L, -1);
        lua_settop(m_L, top);
        throw LuaException(std::string("opening ") + name + ": " + text);
    }
    // An opener that returns nothing shows up as nil, since one result was asked for; the module
    // is then taken from the global of the same name.
    if (lua_isnil(m_L, -1)) {
        lua_pop(m_L, 1);
        lua_getglobal(m_L, name);
    }
    lua_setfield(m_L, loaded, name);
    lua_settop(m_L, top);
}

void LuaState::Start() {
    ThrowIfClosed();
    if (m_Started) return;
    const int top = lua_gettop(m_L);
    lua_getglobal(m_L, "package");
    if (!lua_istable(m_L, -1)) {
        lua_settop(m_L, top);
        throw System::InvalidOperationException("LuaState.Start: open the standard libraries first");
    }
    lua_getfield(m_L, -1, "loaders");
    // Right after the preload searcher, ahead of the file-system ones.
    const int loaders = lua_gettop(m_L);
    const int count = static_cast<int>(lua_objlen(m_L, loaders));
    // Moves entries from the end so none is overwritten before it is copied. With four loaders, 4
    // goes to 5, 3 to 4 and 2 to 3, which frees slot 2.
    for (int i = count; i >= 2; --i) {
        lua_rawgeti(m_L, loaders, i);
        lua_rawseti(m_L, loaders, i + 1);
    }
    lua_pushcfunction(m_L, LuaGuard<FileSearcherBody>);
    lua_rawseti(m_L, loaders, 2);
    lua_settop(m_L, top);
    // The order matters: the sources loaded here define the value type globals that
    // CacheValueMetatables reads, and the searcher must be in place for require to find them.
    Require(m_Settings.ToLuaDir + "/" + kToLuaMain);
    CacheValueMetatables();
    m_Started = true;
}

void LuaState::CacheValueMetatables() {
    for (int kind = 1; kind < static_cast<int>(LuaValueKind::Count); ++kind) {
        lua_getglobal(m_L, kValueKindGlobals[kind]);
        if (!lua_istable(m_L, -1)) {
            lua_pop(m_L, 1);
            throw System::InvalidOperationException(std::string("LuaState.Start: the run time's Lua sources define no ") +
                                                    kValueKindGlobals[kind]);
        }
        // Zero means no table is cached yet; an earlier reference is given back before luaL_ref
        // pops the new table into a slot.
        if (m_ValueMeta[kind] > 0) luaL_unref(m_L, LUA_REGISTRYINDEX, m_ValueMeta[kind]);
        m_ValueMeta[kind] = luaL_ref(m_L, LUA_REGISTRYINDEX);
    }
}

void LuaState::DoString(const std::string& chunk, const std::string& chunkName) {
    ThrowIfClosed();
    const int top = lua_gettop(m_L);
    // Compile errors happen outside the protected call, so their text carries no traceback, unlike
    // errors raised while the chunk runs.
    if (luaL_loadbuffer(m_L, chunk.data(), chunk.size(), chunkName.c_str()) != 0) {
        std::string text = DescribeLuaError(m_L, -1);
        lua_settop(m_L, top);
        throw LuaException(std::move(text));
    }
    ProtectedCall(m_L, 0, top);
}

void LuaState::DoFile(const std::string& fileName) {
    ThrowIfClosed();
    size_t length = 0;
    const uint8_t* bytes = LuaFileUtils::Instance().ReadFile(fileName, length);
    if (!bytes) throw System::FileNotFoundException("LuaState.DoFile: no chunk '" + fileName + "'");
    std::string chunkName = "@";
    chunkName.append(LuaFileUtils::WithLuaExtension(fileName));
    // The explicit length keeps zero bytes in the chunk, so precompiled bytecode passes through
    // whole.
    DoString(std::string(reinterpret_cast<const char*>(bytes), length), chunkName);
}

void LuaState::Require(const std::string& moduleName) {
    ThrowIfClosed();
    const int top = lua_gettop(m_L);
    lua_getglobal(m_L, "require");
    lua_pushlstring(m_L, moduleName.data(), moduleName.size());
    // The module's return value is dropped; it stays reachable through package.loaded.
    ProtectedCall(m_L, 1, top);
}

template <class R>
std::shared_ptr<R> LuaState::HandleAt(int idx, int refsTableRef) {
    // Made absolute because the pushes below would shift a negative index.
    idx = LuaAbsIndex(m_L, idx);
    lua_rawgeti(m_L, LUA_REGISTRYINDEX, refsTableRef);
    const int refs = lua_gettop(m_L);
    lua_pushvalue(m_L, idx);
    lua_rawget(m_L, refs);
    if (lua_type(m_L, -1) == LUA_TNUMBER) {
        const int known = static_cast<int>(lua_tointeger(m_L, -1));
        auto it = m_Refs.find(known);
        if (it != m_Refs.end()) {
            // An entry can outlive its handle until Collect runs. The lock then fails, and the
            // value gets a new slot whose number overwrites the old one in the table.
            if (std::shared_ptr<LuaBaseRef> live = it->second.lock()) {
                lua_settop(m_L, refs - 1);
                // The cast holds because functions and tables have separate reference tables, so a
                // number found here belongs to a handle of type R.
                return std::static_pointer_cast<R>(live);
            }
        }
    }
    lua_pop(m_L, 1);
    lua_pushvalue(m_L, idx);
    const int reference = luaL_ref(m_L, LUA_REGISTRYINDEX);
    lua_pushvalue(m_L, idx);
    lua_pushinteger(m_L, reference);
    lua_rawset(m_L, refs);
    lua_settop(m_L, refs - 1);
    // Not make_shared: the handle's constructor is protected.
    std::shared_ptr<R> handle(new R(this, reference, m_Queue));
    m_Refs[reference] = handle;
    return handle;
}

std::shared_ptr<LuaFunction> LuaState::ToLuaFunction(int idx) {
    ThrowIfClosed();
    if (lua_type(m_L, idx) != LUA_TFUNCTION) return nullptr;
    return HandleAt<LuaFunction>(idx, m_FunctionRefsRef);
}

std::shared_ptr<LuaTable> LuaState::ToLuaTable(int idx) {
    ThrowIfClosed();
    if (lua_type(m_L, idx) != LUA_TTABLE) return nullptr;
    return HandleAt<LuaTable>(idx, m_TableRefsRef);
}

namespace {
// Pushes the value at a dotted global path ("a.b.c"), nil when missing.
void PushPath(lua_State* L, const std::string& path) {
    lua_pushvalue(L, LUA_GLOBALSINDEX);
    size_t start = 0;
    while (true) {
        const size_t dot = path.find('.', start);
        const std::string part = path.substr(start, dot == std::string::npos ? std::string::npos : dot - start);
        if (!lua_istable(L, -1)) {
            lua_pop(L, 1);
            lua_pushnil(L);
            return;
        }
        lua_pushlstring(L, part.data(), part.size());
        // Raw access skips `__index`, so no metamethod can run or raise an error outside a
        // protected call. Each pass replaces the parent with its child, leaving exactly one value
        // on return.
        lua_rawget(L, -2);
        lua_remove(L, -2);
        if (dot == std::string::npos) return;
        start = dot + 1;
    }
}
} // namespace

std::shared_ptr<LuaFunction> LuaState::GetFunction(const std::string& name) {
    ThrowIfClosed();
    PushPath(m_L, name);
    // PushPath pushes nil for a missing path, which ToLuaFunction answers with nullptr, so the pop
    // below balances in either case.
    std::shared_ptr<LuaFunction> function = ToLuaFunction(-1);
    lua_pop(m_L, 1);
    return function;
}

std::shared_ptr<LuaTable> LuaState::GetTable(const std::string& name) {
    ThrowIfClosed();
    PushPath(m_L, name);
    std::shared_ptr<LuaTable> table = ToLuaTable(-1);
    lua_pop(m_L, 1);
    return table;
}

void LuaState::FreeSlot(int reference) {
    // Forget the value's entry only if it still names this slot: a newer
    // handle of the same value may have taken a new number meanwhile.
    lua_rawgeti(m_L, LUA_REGISTRYINDEX, reference);
    const int type = lua_type(m_L, -1);
    if (type == LUA_TFUNCTION || type == LUA_TTABLE) {
        lua_rawgeti(m_L, LUA_REGISTRYINDEX, type == LUA_TFUNCTION ? m_FunctionRefsRef : m_TableRefsRef);
        lua_pushvalue(m_L, -2);
        lua_rawget(m_L, -2);
        // If a value's handle in slot 7 died and a newer one took slot 9, the entry reads 9;
        // freeing 7 must leave it, or the next lookup would miss the live handle.
        const bool same = lua_type(m_L, -1) == LUA_TNUMBER && lua_tointeger(m_L, -1) == reference;
        lua_pop(m_L, 1);
        if (same) {
            lua_pushvalue(m_L, -2);
            lua_pushnil(m_L);
            lua_rawset(m_L, -3);
        }
        lua_pop(m_L, 1);
    }
    lua_pop(m_L, 1);
    // Comes last, because luaL_ref may hand the number out again as soon as it is released.
    luaL_unref(m_L, LUA_REGISTRYINDEX, reference);
}

void LuaState::DelayDispose(std::shared_ptr<LuaBaseRef> ref) {
    // The vector shares ownership, so the handle stays alive until Collect. Queuing it twice leads
    // to two Release calls.
    if (ref) m_Delayed.push_back(std::move(ref));
}

void LuaState::DelayRelease(std::shared_ptr<LuaDelegateHold> hold) {
    if (hold) m_DelayedHolds.push_back(std::move(hold));
}

void LuaState::Collect() {
    if (m_Queue->IsClosed()) return;
    for (int reference : m_Queue->Take()) {
        // The map entry goes before the slot is freed, so a reused number cannot meet a stale
        // handle.
        m_Refs.erase(reference);
        FreeSlot(reference);
    }
    std::vector<std::shared_ptr<LuaBaseRef>> delayed;
    // Swapping into a local list keeps the loop valid if a Release queues more work; such
    // additions wait for the next Collect.
    delayed.swap(m_Delayed);
    for (auto& ref : delayed) ref->Release();
    std::vector<std::shared_ptr<LuaDelegateHold>> holds;
    holds.swap(m_DelayedHolds);
    for (auto& hold : holds) hold->Release();
}

size_t LuaState::PendingReleaseCount() const {
    return m_Queue->PendingCount() + m_Delayed.size() + m_DelayedHolds.size();
}

} // namespace LuaInterface
