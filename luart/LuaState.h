#pragma once
// LuaState: one LuaJIT state and what the run time keeps beside it — the
// reference handles, the finalisation queue and delayed disposal, the class
// and enum tables, the identity caches of pushed objects, and the
// registration calls the binder uses.
//
// Everything here runs on the main thread; other threads only drop handles,
// which queues their slots for the next Collect().
//
// Registration (the binder's layout calls, in nesting order):
//   BeginModule("Foo") ... EndModule()          nested module tables
//   BeginClass<T, Base>("Bar") ... EndClass()   class table, base chain
//   BeginClass<T>("Bar", "System.Object")       base known by Lua name
//   BeginStaticLibs("Util") ... EndStaticLibs() functions/variables only
//   BeginEnum<E>("Kind") ... EndEnum()          values, IntToEnum
//   RegFunction / RegVar / RegConstant / RegEvent inside any of them
//   AddPreLoad("Foo.Bar", opener)               package.preload entry
// Names registered inside a class are reached from instances and from the
// class table; base classes are searched after the class itself. The state
// registers the root class "System.Object" itself, for classes whose
// declared base is the plain object type. Classes of engine objects (by
// name, or T derived from KilnEngine::Object) get the engine's `__eq`.
// Registration works on the main Lua thread's stack (preload openers run
// through require on it); it is not meant to run inside a coroutine.

#include "luart/LuaApi.h"
#include "luart/LuaClassInfo.h"
#include "luart/LuaDelegateRegistry.h"
#include "luart/LuaStack.h"
#include "luart/LuaStateSettings.h"

#include <cstdint>
#include <memory>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <vector>

namespace LuaInterface {

class LuaBaseRef;
class LuaDelegateHold;
class LuaFileUtils;
class LuaFunction;
class LuaTable;

namespace detail {
class RefReleaseQueue;
}

class LuaState {
public:
    explicit LuaState(LuaStateSettings settings = {});
    ~LuaState();
    LuaState(const LuaState&) = delete;
    LuaState& operator=(const LuaState&) = delete;

    // The run time state that owns L (any coroutine of it), or nullptr.
    static LuaState* Get(lua_State* L) noexcept;

    lua_State* L() const noexcept { return m_L; }
    const LuaStateSettings& Settings() const noexcept { return m_Settings; }
    bool IsStarted() const noexcept { return m_Started; }

    // Standard libraries (bit included), lpeg, and the run time's C modules
    // that this build carries (struct, pack, pb).
    void OpenLibs();
    // cjson in package.loaded as both "cjson" and "cjson.safe".
    void OpenCJson();
    // package.loaded[name] = opener(name).
    void OpenLib(const char* name, lua_CFunction opener);

    // Installs the file loader as the module searcher and loads the run
    // time's Lua sources from <ToLuaDir>/tolua.lua.
    void Start();

    // Protected runs; a Lua error becomes LuaException.
    void DoString(const std::string& chunk, const std::string& chunkName = "chunk");
    void DoFile(const std::string& fileName);
    void Require(const std::string& moduleName);

    // Handles; nullptr when the value is not a function/table.
    std::shared_ptr<LuaFunction> GetFunction(const std::string& name);
    std::shared_ptr<LuaTable> GetTable(const std::string& name);
    std::shared_ptr<LuaFunction> ToLuaFunction(int idx);
    std::shared_ptr<LuaTable> ToLuaTable(int idx);

    // Queues one hold of the handle for release at the next Collect().
    void DelayDispose(std::shared_ptr<LuaBaseRef> ref);
    // Queues the release of one Lua-backed delegate entry's hold (an entry
    // removed from a delegate keeps working until then; other holders of its
    // event object keep working after).
    void DelayRelease(std::shared_ptr<LuaDelegateHold> hold);
    // The per-frame step: slots of dead handles, then delayed disposals,
    // then delayed hold releases.
    void Collect();
    size_t PendingReleaseCount() const;
    // Number of valid registry references the state handed out.
    size_t LiveReferenceCount() const noexcept { return m_Refs.size(); }

    LuaDelegateRegistry& Delegates() noexcept { return m_Delegates; }

    // --- registration ---
    void BeginModule(const std::string& name);
    void EndModule();
    static constexpr const char* kRootClassName = "System.Object";

    template <class T, class Base = void>
    void BeginClass(const std::string& name) {
        const LuaClassInfo* base = nullptr;
        void* (*toBase)(void*) = nullptr;
        if constexpr (!std::is_void_v<Base>) {
            static_assert(std::is_base_of_v<Base, T>, "Base must be a base of T");
            base = FindClass(typeid(Base));
            if (!base) ThrowUnregisteredBase(name);
            toBase = [](void* p) -> void* { return static_cast<Base*>(static_cast<T*>(p)); };
        }
        BeginClassCore(name, typeid(T), base, toBase, std::is_base_of_v<KilnEngine::Object, T>);
    }
    // T with a base known by its Lua name only (the root class, or an engine
    // class registered by name); members are found along it, no C++ cast.
    template <class T>
    void BeginClass(const std::string& name, const std::string& baseFullName) {
        BeginClassCore(name, typeid(T), FindBaseByName(name, baseFullName), nullptr,
                       std::is_base_of_v<KilnEngine::Object, T>);
    }
    // A class known by name only (engine classes, looked up by GetTypeName()).
    void BeginClass(const std::string& name, const std::string& baseFullName = {});
    void EndClass();
    // Reopens T's registered class so a later module adds functions to it
    // (extension operations); System::InvalidOperationException when T has
    // no class. Only functions: the class's variables were settled by its
    // EndClass.
    template <class T>
    void ExtendClass() {
        ExtendClassCore(FindClass(typeid(T)), typeid(T).name());
    }
    // The class of that full name (engine classes registered by name).
    void ExtendClass(const std::string& fullName) { ExtendClassCore(FindClass(fullName), fullName.c_str()); }
    void EndExtendClass();
    void BeginStaticLibs(const std::string& name);
    void EndStaticLibs();
    template <class E>
    void BeginEnum(const std::string& name) {
        static_assert(std::is_enum_v<E>);
        BeginEnumCore(name, typeid(E));
    }
    void RegEnumValue(const std::string& name, int64_t value);
    void EndEnum();
    void RegFunction(const std::string& name, lua_CFunction function);
    void RegVar(const std::string& name, lua_CFunction getter, lua_CFunction setter);
    // A number (read as a plain Lua number) or a boolean.
    template <class T>
        requires std::is_arithmetic_v<T>
    void RegConstant(const std::string& name, T value) {
        if constexpr (std::is_same_v<T, bool>) RegConstantValue(name, value, true);
        else RegConstantValue(name, static_cast<double>(value), false);
    }
    // An event: scripts write `obj.name = obj.name + f` or `- f`; add and
    // remove are called with (object, function).
    void RegEvent(const std::string& name, lua_CFunction add, lua_CFunction remove);
    void AddPreLoad(const std::string& fullName, lua_CFunction opener);
    template <class T>
    void AddPreLoad(const std::string& fullName, lua_CFunction opener) {
        m_PreloadNames[typeid(T)] = fullName;
        AddPreLoad(fullName, opener);
    }

    // --- lookups used by the stack layer ---
    const LuaClassInfo* FindClass(std::type_index type) const;
    const LuaClassInfo* FindClass(const std::string& fullName) const;
    // Registered or, through its preload entry, loaded now; nullptr otherwise.
    const LuaClassInfo* EnsureClass(std::type_index type);
    const LuaClassInfo* EnsureClass(const std::string& fullName);
    // Lua name of a type for messages.
    std::string ClassNameOf(const std::type_info& type) const;
    int ValueMetatableRef(LuaValueKind kind) const noexcept { return m_ValueMeta[static_cast<int>(kind)]; }
    int EnumMetatableRef(std::type_index type) const;
    int ObjectCacheRef() const noexcept { return m_ObjectCacheRef; }
    // The error handler every protected call places below its function
    // (error text plus traceback); kept in the registry so calls allocate
    // no closure.
    void PushTraceback(lua_State* L) const { lua_rawgeti(L, LUA_REGISTRYINDEX, m_TracebackRef); }

private:
    friend class LuaBaseRef;
    enum class OpenKind { Module, Class, StaticLib, Enum, Extension };
    void ExtendClassCore(const LuaClassInfo* info, const char* what);
    void BeginClassCore(const std::string& name, std::type_index type, const LuaClassInfo* base,
                        void* (*toBase)(void*), bool engineObjects);
    const LuaClassInfo* FindBaseByName(const std::string& name, const std::string& baseFullName) const;
    void RegConstantValue(const std::string& name, double value, bool isBoolean);
    void RegisterRootClass();
    // Full Lua name of the table open last ("Module.Class").
    std::string OpenFullName() const;
    void BeginEnumCore(const std::string& name, std::type_index type);
    [[noreturn]] static void ThrowUnregisteredBase(const std::string& name);
    std::string QualifiedName(const std::string& name) const;
    void OpenTable(const std::string& name, OpenKind kind);
    void CloseTable(OpenKind kind, const char* what);
    void RequireOpen(const char* what, bool allowModule) const;
    template <class R>
    std::shared_ptr<R> HandleAt(int idx, int refsTableRef);
    void FreeSlot(int reference);
    void ForgetHandle(int reference) { m_Refs.erase(reference); }
    void CacheValueMetatables();
    void ThrowIfClosed() const;

    lua_State* m_L = nullptr;
    LuaStateSettings m_Settings;
    bool m_Started = false;
    std::shared_ptr<detail::RefReleaseQueue> m_Queue;
    // One handle per reference number.
    std::unordered_map<int, std::weak_ptr<LuaBaseRef>> m_Refs;
    std::vector<std::shared_ptr<LuaBaseRef>> m_Delayed;
    std::vector<std::shared_ptr<LuaDelegateHold>> m_DelayedHolds;
    // Registry tables: value -> reference number, per handle kind.
    int m_FunctionRefsRef = 0;
    int m_TableRefsRef = 0;
    int m_ObjectCacheRef = 0; // weak-valued: identity key -> userdata
    int m_TracebackRef = 0;
    int m_ValueMeta[static_cast<int>(LuaValueKind::Count)] = {};

    std::vector<std::unique_ptr<LuaClassInfo>> m_Classes;
    std::unordered_map<std::type_index, const LuaClassInfo*> m_ClassByType;
    std::unordered_map<std::string, const LuaClassInfo*> m_ClassByName;
    std::unordered_map<std::type_index, std::string> m_PreloadNames;
    std::unordered_map<std::type_index, int> m_EnumMeta;
    std::unordered_map<std::type_index, std::string> m_EnumNames;

    // Names of the tables open for registration, outermost first.
    std::vector<std::string> m_OpenNames;
    std::vector<OpenKind> m_OpenKinds;
    std::vector<int> m_OpenIndex; // stack slot of each open table

    LuaDelegateRegistry m_Delegates;
};

} // namespace LuaInterface
