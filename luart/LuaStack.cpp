/*
 * Moves value structs, enums, engine objects and program objects between C++ and the Lua stack, on
 * behalf of the LuaStackTraits templates. A push asks the LuaState for a metatable or class and
 * builds a table or userdata with it; a check recognises that metatable or box and hands back the
 * C++ side, or throws. Engine and program objects go through one identity cache, so a repeated
 * push yields the cached userdata. The cache helpers rely on a fixed stack layout, with the key
 * directly below the userdata.
 */
#include "luart/LuaStack.h"

#include "luart/LuaState.h"
#include "luart/detail/LuaClassMeta.h"
#include "luart/detail/LuaEnum.h"

#include "kiln/base/Exceptions.h"
#include "kiln/engine/ComponentType.h"

#include <typeindex>

namespace LuaInterface::detail {

namespace {
// Indexed by LuaValueKind, so the order must follow that enumeration; the empty entry stands for
// None.
const char* const kValueKindNames[] = {"", "Vector2", "Vector3", "Vector4", "Quaternion", "Color"};
const char* const kVectorFields[] = {"x", "y", "z", "w"};
const char* const kColorFields[] = {"r", "g", "b", "a"};
constexpr const char* kEngineObjectClass = "KilnEngine.Object";

LuaState& StateOf(lua_State* L) {
    LuaState* state = LuaState::Get(L);
    if (!state) throw System::InvalidOperationException("lua_State not owned by a LuaState");
    return *state;
}
} // namespace

std::string LuaTypeNameAt(lua_State* L, int idx) {
    // Arrays are tested first because they are boxes too, and the box branch would name them from
    // their metatable instead of by element type.
    if (std::string arrayName; ArrayTypeNameAt(L, idx, &arrayName)) return arrayName;
    if (ObjectBox* box = ToBox(L, idx)) {
        lua_getmetatable(L, idx);
        lua_getfield(L, -1, ".name");
        std::string name = lua_tostring(L, -1) ? lua_tostring(L, -1) : "object";
        lua_pop(L, 2);
        // An object of no registered class is named by the engine.
        if (box->BoxKind == ObjectBox::Kind::Engine && box->Engine && name == "object")
            name = box->Engine->GetTypeName();
        return name;
    }
    std::string enumName;
    if (IsEnumBox(L, idx, &enumName)) return enumName;
    const LuaValueKind kind = ValueKindAt(L, idx);
    if (kind != LuaValueKind::None) return kValueKindNames[static_cast<int>(kind)];
    if (IsInt64(L, idx)) return "int64";
    if (IsUInt64(L, idx)) return "uint64";
    return luaL_typename(L, idx);
}

void ThrowTypeError(lua_State* L, int idx, const char* expected) { throw LuaTypeError(expected, LuaTypeNameAt(L, idx)); }

void ThrowTypeErrorFor(lua_State* L, int idx, const std::type_info& expected) {
    // Without a LuaState there are no registered names, so the C++ type name is used and the type
    // error is still raised.
    LuaState* state = LuaState::Get(L);
    const std::string name = state ? state->ClassNameOf(expected) : KilnEngine::detail::ReadableTypeNameOf(expected);
    throw LuaTypeError(name, LuaTypeNameAt(L, idx));
}

// Only the first `count` field names are used: a Vector2 with count 2 gets x and y, a Color with
// count 4 gets r, g, b and a.
void PushValueForm(lua_State* L, LuaValueKind kind, const float* components, int count) {
    const int meta = StateOf(L).ValueMetatableRef(kind);
    if (meta <= 0)
        throw System::InvalidOperationException(std::string(kValueKindNames[static_cast<int>(kind)]) +
                                                " needs the run time's Lua sources: start the state first");
    const char* const* fields = kind == LuaValueKind::Color ? kColorFields : kVectorFields;
    lua_createtable(L, 0, count);
    for (int i = 0; i < count; ++i) {
        lua_pushnumber(L, static_cast<double>(components[i]));
        lua_setfield(L, -2, fields[i]);
    }
    // The metatable goes on last, so the lua_setfield calls above cannot trigger a __newindex of
    // it.
    lua_rawgeti(L, LUA_REGISTRYINDEX, meta);
    lua_setmetatable(L, -2);
}

// The kind is decided by metatable identity, not by fields: a plain table {x=1, y=2} has no
// metatable and gives None.
LuaValueKind ValueKindAt(lua_State* L, int idx) {
    if (!lua_istable(L, idx) || !lua_getmetatable(L, idx)) return LuaValueKind::None;
    LuaState* state = LuaState::Get(L);
    LuaValueKind found = LuaValueKind::None;
    if (state) {
        // Starts at 1 to skip None. A kind whose metatable has not been made yet has no positive
        // reference and cannot match.
        for (int kind = 1; kind < static_cast<int>(LuaValueKind::Count); ++kind) {
            const int meta = state->ValueMetatableRef(static_cast<LuaValueKind>(kind));
            if (meta <= 0) continue;
            lua_rawgeti(L, LUA_REGISTRYINDEX, meta);
            const bool same = lua_rawequal(L, -1, -2) != 0;
            lua_pop(L, 1);
            if (same) {
                found = static_cast<LuaValueKind>(kind);
                break;
            }
        }
    }
    lua_pop(L, 1);
    return found;
}

void CheckValueForm(lua_State* L, int idx, LuaValueKind kind, float* components, int count) {
    if (ValueKindAt(L, idx) != kind) ThrowTypeError(L, idx, kValueKindNames[static_cast<int>(kind)]);
    // A relative index would shift with the pushes below: with idx -1, the key just pushed would
    // be taken for the table.
    idx = LuaAbsIndex(L, idx);
    const char* const* fields = kind == LuaValueKind::Color ? kColorFields : kVectorFields;
    for (int i = 0; i < count; ++i) {
        lua_pushstring(L, fields[i]);
        // The raw read bypasses __index, so a field the script has removed reads as nil and
        // becomes 0.
        lua_rawget(L, idx);
        components[i] = LuaToFloat(lua_tonumber(L, -1));
        lua_pop(L, 1);
    }
}

void PushEnumValue(lua_State* L, const std::type_info& type, int64_t value) {
    const int meta = StateOf(L).EnumMetatableRef(type);
    if (meta <= 0) throw System::InvalidOperationException(std::string("enum not registered: ") + type.name());
    lua_rawgeti(L, LUA_REGISTRYINDEX, meta);
    PushEnumBox(L, -1, value);
    lua_remove(L, -2);
}

// False also when the enumeration is unregistered or there is no LuaState. `value` may be null and
// is written only on a match.
bool IsEnumValue(lua_State* L, int idx, const std::type_info& type, int64_t* value) {
    LuaState* state = LuaState::Get(L);
    const int meta = state ? state->EnumMetatableRef(type) : 0;
    if (meta <= 0) return false;
    lua_rawgeti(L, LUA_REGISTRYINDEX, meta);
    int64_t found = 0;
    const bool isValue = TryEnumValue(L, idx, -1, found);
    lua_pop(L, 1);
    if (isValue && value) *value = found;
    return isValue;
}

int64_t CheckEnumValue(lua_State* L, int idx, const std::type_info& type) {
    // Only the enumeration's own value objects: a number is not one (an
    // overload test must not take it for the enum).
    int64_t value = 0;
    if (IsEnumValue(L, idx, type, &value)) return value;
    ThrowTypeErrorFor(L, idx, type);
}

namespace {
// Pushes the cached userdata of the key on top; true when found. The key
// stays on the stack either way, the found userdata above it.
bool PushCached(lua_State* L, int cacheRef) {
    // With the key on top, the stack goes key, cache, key copy, then key, cache, result. Removing
    // the cache leaves the result directly above the key; a miss pops the nil too, so the key is
    // ready for StoreCached.
    lua_rawgeti(L, LUA_REGISTRYINDEX, cacheRef);
    lua_pushvalue(L, -2);
    lua_rawget(L, -2);
    lua_remove(L, -2);
    if (lua_isuserdata(L, -1)) return true;
    lua_pop(L, 1);
    return false;
}

// Stores the userdata on top under the key just below it; leaves the
// userdata on top with the key removed.
void StoreCached(lua_State* L, int cacheRef) {
    lua_rawgeti(L, LUA_REGISTRYINDEX, cacheRef);
    // Both copies use -3 but reach different slots: the first takes the key from key, box, cache;
    // the second takes the box, since the copied key has moved everything down by one.
    lua_pushvalue(L, -3);
    lua_pushvalue(L, -3);
    lua_rawset(L, -3);
    lua_pop(L, 1);
    lua_remove(L, -2);
}

void PushClassTable(lua_State* L, const LuaClassInfo* info) {
    if (info) lua_rawgeti(L, LUA_REGISTRYINDEX, info->MetatableRef);
    else PushFallbackClass(L);
}
} // namespace

void PushEngineObject(lua_State* L, const KilnEngine::Ref<KilnEngine::Object>& object,
                      std::string (*declaredName)()) {
    if (!object) {
        lua_pushnil(L);
        return;
    }
    LuaState& state = StateOf(L);
    // Engine objects are keyed by a number and program objects by a light userdata. Lua never
    // treats the two as equal, so they can share one cache table.
    lua_pushnumber(L, static_cast<double>(object.GetInstanceID()));
    if (PushCached(L, state.ObjectCacheRef())) {
        lua_remove(L, -2);
        return;
    }
    const LuaClassInfo* info = state.EnsureClass(object->GetTypeName());
    if (!info && declaredName) info = state.EnsureClass(declaredName());
    if (!info) info = state.FindClass(std::string(kEngineObjectClass));
    PushClassTable(L, info);
    ObjectBox* box = NewBox(L, -1);
    // Drops the class table, leaving the box directly above the key as StoreCached needs.
    lua_remove(L, -2);
    box->BoxKind = ObjectBox::Kind::Engine;
    box->Engine = object;
    StoreCached(L, state.ObjectCacheRef());
}

KilnEngine::Ref<KilnEngine::Object> CheckEngineObject(lua_State* L, int idx, std::string (*expectedName)()) {
    // A position past the top has type LUA_TNONE, not LUA_TNIL, so a missing argument does not
    // count as nil here.
    if (lua_type(L, idx) == LUA_TNIL) return {};
    ObjectBox* box = ToBox(L, idx);
    if (!box || box->BoxKind != ObjectBox::Kind::Engine) ThrowTypeError(L, idx, expectedName().c_str());
    return box->Engine;
}

EngineView CheckEngineView(lua_State* L, int idx, std::string (*expectedName)()) {
    if (lua_type(L, idx) == LUA_TNIL) return {};
    ObjectBox* box = ToBox(L, idx);
    if (!box || box->BoxKind != ObjectBox::Kind::Engine) ThrowTypeError(L, idx, expectedName().c_str());
    // These point into the userdata itself, so the caller can write a new cast back into the box.
    // They must not be used after the userdata may have been collected.
    return {&box->Engine, &box->CastType, &box->CastPointer};
}

void PushProgramObject(lua_State* L, std::shared_ptr<void> owner, void* raw, const std::type_info& type,
                       void* dynamicRaw, const std::type_info& dynamicType) {
    LuaState& state = StateOf(L);
    // The key is the address of the complete object. If an object at 0x1000 is pushed through a
    // base part at 0x1010, the key is still 0x1000 and both pushes find one userdata.
    lua_pushlightuserdata(L, dynamicRaw);
    if (PushCached(L, state.ObjectCacheRef())) {
        // On a hit the existing box keeps its own owner, pointer and type; the arguments of this
        // push are not stored.
        lua_remove(L, -2);
        return;
    }
    const LuaClassInfo* info = state.EnsureClass(std::type_index(dynamicType));
    const std::type_info* heldType = &dynamicType;
    void* held = dynamicRaw;
    // Pointer and type switch together: Raw must be the address of the object as *Type, because
    // CheckProgramObjectRaw converts from that pair. With a null info for the declared type as
    // well, PushClassTable takes the fallback class.
    if (!info) {
        info = state.EnsureClass(std::type_index(type));
        heldType = &type;
        held = raw;
    }
    PushClassTable(L, info);
    ObjectBox* box = NewBox(L, -1);
    lua_remove(L, -2);
    box->BoxKind = ObjectBox::Kind::Program;
    box->Owner = std::move(owner);
    box->Raw = held;
    box->Type = heldType;
    StoreCached(L, state.ObjectCacheRef());
}

void PushValueObject(lua_State* L, std::shared_ptr<void> owner, void* raw, const std::type_info& type) {
    // No identity cache: every push is a new userdata holding its own copy.
    LuaState& state = StateOf(L);
    PushClassTable(L, state.EnsureClass(std::type_index(type)));
    ObjectBox* box = NewBox(L, -1);
    lua_remove(L, -2);
    box->BoxKind = ObjectBox::Kind::Program;
    box->Owner = std::move(owner);
    box->Raw = raw;
    // Keeping the address is valid because type_info objects last until the program ends.
    box->Type = &type;
}

void ThrowMissingValue(lua_State* L, const std::type_info& type) {
    LuaState* state = LuaState::Get(L);
    const std::string name = state ? state->ClassNameOf(type) : KilnEngine::detail::ReadableTypeNameOf(type);
    throw System::NullReferenceException(name + " is a value and cannot be nil");
}

// Anything but a program box, engine boxes included, yields the default view with IsProgram false
// instead of an error. The pointers are borrowed from the box.
ObjectBoxView ViewBox(lua_State* L, int idx) noexcept {
    ObjectBoxView view;
    if (const ObjectBox* box = ToBox(L, idx); box && box->BoxKind == ObjectBox::Kind::Program) {
        view.IsProgram = true;
        view.Type = box->Type;
        view.Ops = box->Ops;
        view.Raw = box->Raw;
    }
    return view;
}

void* CheckProgramObjectRaw(lua_State* L, int idx, const std::type_info& type) {
    ObjectBox* box = ToBox(L, idx);
    if (box && box->BoxKind == ObjectBox::Kind::Program) {
        // The common case, without a name compare.
        if (box->Type == &type || *box->Type == type) return box->Raw;
        LuaState& state = StateOf(L);
        const std::type_index wanted(type);
        std::type_index current(*box->Type);
        void* pointer = box->Raw;
        // Climbs one registered base per turn. For a held C with bases C to B to A and A wanted,
        // ToBase runs twice; each step may move the address, as a base part need not start where
        // the object does. A wanted type that is not on the chain, such as a derived one, ends in
        // the type error.
        while (current != wanted) {
            const LuaClassInfo* info = state.FindClass(current);
            if (!info || !info->Base || !info->ToBase) ThrowTypeErrorFor(L, idx, type);
            pointer = info->ToBase(pointer);
            current = info->Base->Type;
        }
        return pointer;
    }
    // Engine boxes also get here and are refused like any other non-nil value.
    if (lua_type(L, idx) == LUA_TNIL) return nullptr;
    ThrowTypeErrorFor(L, idx, type);
}

void* CheckProgramObject(lua_State* L, int idx, const std::type_info& type, std::shared_ptr<void>& owner) {
    // Cleared first, so nil or a throw leaves the caller without a stale share.
    owner.reset();
    void* pointer = CheckProgramObjectRaw(L, idx, type);
    // A non-null pointer can only have come from a program box, so ToBox is not null here. The
    // share covers the whole object even when `pointer` is one of its bases.
    if (pointer) owner = ToBox(L, idx)->Owner;
    return pointer;
}

} // namespace LuaInterface::detail
