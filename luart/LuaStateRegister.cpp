// The registration half of LuaState: module tree, classes, static
// libraries, enums, variables, constants, events and preload entries.

#include "luart/LuaState.h"

#include "luart/LuaException.h"
#include "luart/detail/LuaClassMeta.h"
#include "luart/detail/LuaEnum.h"

#include "kiln/base/Exceptions.h"
#include "kiln/engine/ComponentType.h"

namespace LuaInterface {

// Empty entries come from the global module and add nothing, so open names "", "A" and "B" give
// "A.B". RegEvent relies on this to get the full name of the class it is in.
std::string LuaState::OpenFullName() const {
    std::string full;
    for (const auto& open : m_OpenNames) {
        if (open.empty()) continue;
        if (!full.empty()) full += '.';
        full += open;
    }
    return full;
}

// Needs to run before OpenTable records the name, or the name would appear twice. With "" and "A"
// open, "B" becomes "A.B"; with only the global module open it stays "B".
std::string LuaState::QualifiedName(const std::string& name) const {
    std::string full;
    for (const auto& open : m_OpenNames) {
        if (open.empty()) continue;
        full += open;
        full += '.';
    }
    return full + name;
}

void LuaState::RequireOpen(const char* what, bool allowModule) const {
    // Checked first, because back() on an empty list is undefined.
    if (m_OpenKinds.empty()) throw System::InvalidOperationException(std::string("LuaState.") + what + ": nothing is open");
    if (!allowModule && m_OpenKinds.back() == OpenKind::Module)
        throw System::InvalidOperationException(std::string("LuaState.") + what + ": needs an open class, library or enum");
}

// Sets parent[name] = table on top, leaving the table open on the stack.
void LuaState::OpenTable(const std::string& name, OpenKind kind) {
    // The key goes above the new table, so the table is then at -2 and its copy becomes the value.
    // The raw write ignores the parent's metatable; with nothing open, the table becomes a global
    // instead.
    if (!m_OpenIndex.empty()) {
        lua_pushlstring(m_L, name.data(), name.size());
        lua_pushvalue(m_L, -2);
        lua_rawset(m_L, m_OpenIndex.back());
    } else {
        lua_pushvalue(m_L, -1);
        lua_setfield(m_L, LUA_GLOBALSINDEX, name.c_str());
    }
    m_OpenNames.push_back(name);
    m_OpenKinds.push_back(kind);
    // An absolute slot, so values pushed later do not shift it. It counts from the base of the C
    // function now running and means nothing in another call's frame.
    m_OpenIndex.push_back(lua_gettop(m_L));
}

// The innermost open table must be of the given kind. On a mismatch it throws before the stack or
// the three lists change.
void LuaState::CloseTable(OpenKind kind, const char* what) {
    if (m_OpenKinds.empty() || m_OpenKinds.back() != kind)
        throw System::InvalidOperationException(std::string("LuaState.") + what + " without its Begin");
    // Drops the open table and anything left above it: a table at slot 5 leaves the top at 4.
    lua_settop(m_L, m_OpenIndex.back() - 1);
    m_OpenNames.pop_back();
    m_OpenKinds.pop_back();
    m_OpenIndex.pop_back();
}

// Opens the global table, an existing table or a new one, and in each case leaves it on the stack
// with one entry in each of the three lists, which CloseTable removes together.
void LuaState::BeginModule(const std::string& name) {
    ThrowIfClosed();
    if (!m_OpenKinds.empty() && m_OpenKinds.back() != OpenKind::Module)
        throw System::InvalidOperationException("LuaState.BeginModule(" + name + "): modules nest only in modules");
    if (name.empty()) {
        // The global table itself.
        lua_pushvalue(m_L, LUA_GLOBALSINDEX);
        m_OpenNames.push_back(name);
        m_OpenKinds.push_back(OpenKind::Module);
        m_OpenIndex.push_back(lua_gettop(m_L));
        return;
    }
    // Reuse an existing module (preload openers reopen their module).
    if (m_OpenIndex.empty()) lua_getfield(m_L, LUA_GLOBALSINDEX, name.c_str());
    else {
        lua_pushlstring(m_L, name.data(), name.size());
        lua_rawget(m_L, m_OpenIndex.back());
    }
    if (lua_istable(m_L, -1)) {
        // The table already hangs in its parent, so it only needs recording; what was registered
        // in it before is kept.
        m_OpenNames.push_back(name);
        m_OpenKinds.push_back(OpenKind::Module);
        m_OpenIndex.push_back(lua_gettop(m_L));
        return;
    }
    // Any value other than a table under this name is dropped here and then overwritten by the new
    // module.
    lua_pop(m_L, 1);
    lua_newtable(m_L);
    OpenTable(name, OpenKind::Module);
}

void LuaState::EndModule() { CloseTable(OpenKind::Module, "EndModule"); }

void LuaState::ThrowUnregisteredBase(const std::string& name) {
    throw System::InvalidOperationException("LuaState.BeginClass(" + name + "): register its base class first");
}

// Does not return null: an unknown base throws, so a base has to be registered before the classes
// derived from it.
const LuaClassInfo* LuaState::FindBaseByName(const std::string& name, const std::string& baseFullName) const {
    const LuaClassInfo* base = FindClass(baseFullName);
    if (!base) ThrowUnregisteredBase(name);
    return base;
}

// Builds the class table, records it in the registry and both lookup maps, then opens it for
// registration until EndClass. A base must already have its MetatableRef, since its table is
// linked in as ".base".
void LuaState::BeginClassCore(const std::string& name, std::type_index type, const LuaClassInfo* base,
                              void* (*toBase)(void*), bool engineObjects) {
    ThrowIfClosed();
    if (m_OpenKinds.empty() || m_OpenKinds.back() != OpenKind::Module)
        throw System::InvalidOperationException("LuaState.BeginClass(" + name + "): open a module first");
    const std::string fullName = QualifiedName(name);
    if (base) lua_rawgeti(m_L, LUA_REGISTRYINDEX, base->MetatableRef);
    // The base table is at -1 here; PushNewClassTable makes that index absolute before it pushes
    // anything. An index of 0 means no base.
    detail::PushNewClassTable(m_L, fullName, base ? -1 : 0,
                              engineObjects ? detail::ClassTableKind::EngineClass : detail::ClassTableKind::Class);
    // Takes the base out from under the new table, so that CloseTable leaves nothing behind.
    if (base) lua_remove(m_L, -2);
    auto info = std::make_unique<LuaClassInfo>();
    info->FullName = fullName;
    info->Type = type;
    info->Base = base;
    info->ToBase = toBase;
    // luaL_ref pops what it stores, so it gets a copy and the original stays on top for OpenTable.
    lua_pushvalue(m_L, -1);
    info->MetatableRef = luaL_ref(m_L, LUA_REGISTRYINDEX);
    // void stands for a class known by name only. Storing it would make all such classes overwrite
    // each other under one key.
    if (type != std::type_index(typeid(void))) m_ClassByType[type] = info.get();
    // The maps hold plain pointers while m_Classes owns the object, so the pointer has to be taken
    // before the move below.
    m_ClassByName[fullName] = info.get();
    m_Classes.push_back(std::move(info));
    OpenTable(name, OpenKind::Class);
}

// Registers a class without a C++ type, so it is found by name and not by type. Its boxes get the
// engine's equality.
void LuaState::BeginClass(const std::string& name, const std::string& baseFullName) {
    const LuaClassInfo* base = baseFullName.empty() ? nullptr : FindBaseByName(name, baseFullName);
    BeginClassCore(name, typeid(void), base, nullptr, true);
}

void LuaState::RegisterRootClass() {
    const std::string full = kRootClassName;
    const size_t dot = full.find('.');
    // Splits at the first dot: "A.B" opens module "A" and registers class "B" in it.
    BeginModule(full.substr(0, dot));
    BeginClassCore(full.substr(dot + 1), typeid(void), nullptr, nullptr, false);
    EndClass();
    EndModule();
}

void LuaState::EndClass() {
    // Has to come before CloseTable, which pops the table. It decides how instances look up
    // members from the marks RegVar and RegEvent left, so those calls belong before EndClass. If
    // another kind is open, this is skipped and CloseTable throws.
    if (!m_OpenKinds.empty() && m_OpenKinds.back() == OpenKind::Class) detail::FinishClassTable(m_L, m_OpenIndex.back());
    CloseTable(OpenKind::Class, "EndClass");
}

void LuaState::ExtendClassCore(const LuaClassInfo* info, const char* what) {
    ThrowIfClosed();
    if (!info)
        throw System::InvalidOperationException(std::string("LuaState.ExtendClass: no class is registered for ") +
                                                what);
    // The class table is fetched from the registry and is already linked to its module, so nothing
    // is written to a parent and no module needs to be open.
    lua_rawgeti(m_L, LUA_REGISTRYINDEX, info->MetatableRef);
    m_OpenNames.push_back(info->FullName);
    m_OpenKinds.push_back(OpenKind::Extension);
    m_OpenIndex.push_back(lua_gettop(m_L));
}

void LuaState::EndExtendClass() { CloseTable(OpenKind::Extension, "EndExtendClass"); }

void LuaState::BeginStaticLibs(const std::string& name) {
    ThrowIfClosed();
    if (m_OpenKinds.empty() || m_OpenKinds.back() != OpenKind::Module)
        throw System::InvalidOperationException("LuaState.BeginStaticLibs(" + name + "): open a module first");
    // A static library gets ".get" and ".set" tables like a class, but none of the metamethods for
    // boxed objects.
    detail::PushNewClassTable(m_L, QualifiedName(name), 0, detail::ClassTableKind::StaticLib);
    OpenTable(name, OpenKind::StaticLib);
}

void LuaState::EndStaticLibs() { CloseTable(OpenKind::StaticLib, "EndStaticLibs"); }

void LuaState::BeginEnumCore(const std::string& name, std::type_index type) {
    ThrowIfClosed();
    if (m_OpenKinds.empty() || m_OpenKinds.back() != OpenKind::Module)
        throw System::InvalidOperationException("LuaState.BeginEnum(" + name + "): open a module first");
    detail::PushNewEnumTable(m_L, QualifiedName(name));
    lua_pushvalue(m_L, -1);
    auto old = m_EnumMeta.find(type);
    // Registering the same type again frees the earlier registry slot, which would otherwise keep
    // the old enum table alive.
    if (old != m_EnumMeta.end()) luaL_unref(m_L, LUA_REGISTRYINDEX, old->second);
    m_EnumMeta[type] = luaL_ref(m_L, LUA_REGISTRYINDEX);
    m_EnumNames[type] = QualifiedName(name);
    OpenTable(name, OpenKind::Enum);
}

void LuaState::RegEnumValue(const std::string& name, int64_t value) {
    if (m_OpenKinds.empty() || m_OpenKinds.back() != OpenKind::Enum)
        throw System::InvalidOperationException("LuaState.RegEnumValue(" + name + "): open an enum first");
    detail::AddEnumValue(m_L, m_OpenIndex.back(), name, value);
}

void LuaState::EndEnum() { CloseTable(OpenKind::Enum, "EndEnum"); }

void LuaState::RegFunction(const std::string& name, lua_CFunction function) {
    RequireOpen("RegFunction", true);
    lua_pushlstring(m_L, name.data(), name.size());
    lua_pushcfunction(m_L, function);
    // Raw, because a class table's own metatable has a __newindex that raises an error for fields
    // without a setter.
    lua_rawset(m_L, m_OpenIndex.back());
}

namespace {
// table[".get" or ".set"][name] = value on top (popped).
void SetAccessor(lua_State* L, int table, const char* which, const std::string& name) {
    lua_pushstring(L, which);
    lua_rawget(L, table);
    lua_pushlstring(L, name.data(), name.size());
    // The stack is now value, accessor table, name, so -3 is the value. The final pop removes the
    // accessor table and the value; table must be an absolute index, as these pushes would shift a
    // relative one.
    lua_pushvalue(L, -3);
    lua_rawset(L, -3);
    lua_pop(L, 2);
}
} // namespace

void LuaState::RegVar(const std::string& name, lua_CFunction getter, lua_CFunction setter) {
    RequireOpen("RegVar", false);
    // EndClass may already have pointed the class's __index at the class table itself; a getter
    // reached that way would receive that table instead of the instance.
    if (m_OpenKinds.back() == OpenKind::Extension)
        throw System::InvalidOperationException("LuaState.RegVar(" + name + "): an extended class takes functions only");
    const int table = m_OpenIndex.back();
    // Makes FinishClassTable keep the lookup that hands the instance to the accessor. Without a
    // setter, assignment reports the field as read-only.
    detail::MarkInstanceAccessors(m_L, table);
    if (getter) {
        lua_pushcfunction(m_L, getter);
        SetAccessor(m_L, table, ".get", name);
    }
    if (setter) {
        lua_pushcfunction(m_L, setter);
        SetAccessor(m_L, table, ".set", name);
    }
}

void LuaState::RegConstantValue(const std::string& name, double value, bool isBoolean) {
    RequireOpen("RegConstant", true);
    const int table = m_OpenIndex.back();
    // Booleans travel as doubles too: any value but 0.0 becomes true.
    const auto pushValue = [&] {
        if (isBoolean) lua_pushboolean(m_L, value != 0.0 ? 1 : 0);
        else lua_pushnumber(m_L, value);
    };
    // In a module the constant is a plain field, which a script can overwrite.
    if (m_OpenKinds.back() == OpenKind::Module) {
        lua_pushlstring(m_L, name.data(), name.size());
        pushValue();
        lua_rawset(m_L, table);
        return;
    }
    // A getter without setter: assignments fail instead of shadowing it.
    pushValue();
    // Wraps the value on top in a closure that ignores its argument. That is why no instance mark
    // is needed here: the result is the same for a class table and an instance.
    detail::PushConstantGetter(m_L);
    SetAccessor(m_L, table, ".get", name);
}

void LuaState::RegEvent(const std::string& name, lua_CFunction add, lua_CFunction remove) {
    RequireOpen("RegEvent", false);
    if (!add || !remove) throw System::ArgumentNullException("LuaState.RegEvent(" + name + "): add and remove are required");
    const int table = m_OpenIndex.back();
    detail::MarkInstanceAccessors(m_L, table);
    detail::PushEventAccessors(m_L, OpenFullName(), name, add, remove);
    // PushEventAccessors leaves the setter above the getter, so ".set" has to be filled first.
    SetAccessor(m_L, table, ".set", name);
    SetAccessor(m_L, table, ".get", name);
}

void LuaState::AddPreLoad(const std::string& fullName, lua_CFunction opener) {
    ThrowIfClosed();
    const int top = lua_gettop(m_L);
    lua_getglobal(m_L, "package");
    if (!lua_istable(m_L, -1)) {
        lua_settop(m_L, top);
        throw System::InvalidOperationException("LuaState.AddPreLoad: open the standard libraries first");
    }
    lua_getfield(m_L, -1, "preload");
    lua_pushlstring(m_L, fullName.data(), fullName.size());
    lua_pushcfunction(m_L, opener);
    // The whole dotted name is one key, so "A.B" is not split into nested tables.
    lua_rawset(m_L, -3);
    lua_settop(m_L, top);
}

const LuaClassInfo* LuaState::FindClass(std::type_index type) const {
    auto it = m_ClassByType.find(type);
    return it == m_ClassByType.end() ? nullptr : it->second;
}

const LuaClassInfo* LuaState::FindClass(const std::string& fullName) const {
    auto it = m_ClassByName.find(fullName);
    return it == m_ClassByName.end() ? nullptr : it->second;
}

// Returns a registered class at once, otherwise runs its preload opener. The result is null when
// there is no opener, or when the opener did not register this name.
const LuaClassInfo* LuaState::EnsureClass(const std::string& fullName) {
    if (const LuaClassInfo* info = FindClass(fullName)) return info;
    const int top = lua_gettop(m_L);
    lua_getglobal(m_L, "package");
    bool preloaded = false;
    if (lua_istable(m_L, -1)) {
        lua_getfield(m_L, -1, "preload");
        if (lua_istable(m_L, -1)) {
            lua_getfield(m_L, -1, fullName.c_str());
            preloaded = lua_isfunction(m_L, -1);
        }
    }
    // Between one and three values were pushed, depending on the branch, so the saved top is
    // restored instead of popping a fixed number.
    lua_settop(m_L, top);
    if (!preloaded) return nullptr;
    // Registration must not run inside another open table.
    std::vector<std::string> names;
    std::vector<OpenKind> kinds;
    std::vector<int> slots;
    // With "A" still open, an opener for "B.C" would register "A.B.C". The lists are put back on
    // both the normal and the throwing path.
    names.swap(m_OpenNames);
    kinds.swap(m_OpenKinds);
    slots.swap(m_OpenIndex);
    try {
        Require(fullName);
    } catch (...) {
        m_OpenNames.swap(names);
        m_OpenKinds.swap(kinds);
        m_OpenIndex.swap(slots);
        throw;
    }
    m_OpenNames.swap(names);
    m_OpenKinds.swap(kinds);
    m_OpenIndex.swap(slots);
    return FindClass(fullName);
}

const LuaClassInfo* LuaState::EnsureClass(std::type_index type) {
    if (const LuaClassInfo* info = FindClass(type)) return info;
    auto it = m_PreloadNames.find(type);
    if (it == m_PreloadNames.end()) return nullptr;
    // Copied, so the name does not depend on the map entry while the opener runs.
    const std::string name = it->second;
    EnsureClass(name);
    // Looked up by type again, since the opener may have registered the name without this type.
    return FindClass(type);
}

// Only looks names up and loads nothing, so a class still waiting in preload is reported by its
// preload name.
std::string LuaState::ClassNameOf(const std::type_info& type) const {
    if (const LuaClassInfo* info = FindClass(type)) return info->FullName;
    auto it = m_PreloadNames.find(type);
    if (it != m_PreloadNames.end()) return it->second;
    auto en = m_EnumNames.find(type);
    if (en != m_EnumNames.end()) return en->second;
    // Unregistered (engine classes are registered by name): the C++ name
    // with "." for "::", which is how the engine names its classes too.
    return KilnEngine::detail::ReadableTypeNameOf(type);
}

int LuaState::EnumMetatableRef(std::type_index type) const {
    auto it = m_EnumMeta.find(type);
    // 0 means no enum: luaL_ref does not hand out 0 for a stored table.
    return it == m_EnumMeta.end() ? 0 : it->second;
}

} // namespace LuaInterface
