// The "pb" module: protocol-buffer messages as Lua tables, over libprotobuf's
// descriptors (value rules in PbCodec.h). Loaded types live per Lua state.
//
//   pb.load(bytes)              load a binary FileDescriptorSet; true
//   pb.loadfile(path)           the same from a file (a ".proto" path is read as text)
//   pb.loadproto(text [, name]) load .proto text as file `name` (imports name other
//                               loaded files, in any load order); returns the name
//   pb.encode(type, table)      -> bytes
//   pb.decode(type, bytes)      -> table
//   pb.clear([name])            forget everything, or the file of that name / type
//   pb.type(name)               -> full name, base name, "message"|"enum"|"map"; nil if unknown
//   pb.types()                  iterator of those three values for every loaded type
//   pb.field(type, name|number) -> name, number, type, default, label, oneof; nil if unknown
//   pb.fields(type)             iterator of those six values for every field
//   pb.enum(type, name|number)  -> number for a name, name for a number; nil if unknown
// Unknown types, bad field values and malformed bytes raise Lua errors.

#include "luart/modules/LuaModules.h"

#include "luart/modules/ModuleGuard.h"
#include "luart/modules/PbCodec.h"
#include "luart/modules/PbRegistry.h"

#include <google/protobuf/descriptor.h>
#include <google/protobuf/io/coded_stream.h>
#include <google/protobuf/io/zero_copy_stream_impl_lite.h>
#include <google/protobuf/message.h>

#include <climits>
#include <fstream>
#include <iterator>
#include <memory>
#include <new>
#include <sstream>
#include <string>
#include <vector>

namespace LuaInterface::Modules {
namespace {

namespace pb = google::protobuf;

constexpr const char* kRegistryKey = "luart.pb.registry";
constexpr const char* kRegistryMeta = "luart.pb.registry.meta";

PbRegistry& RegistryOf(lua_State* L) {
    return *static_cast<PbRegistry*>(lua_touserdata(L, lua_upvalueindex(1)));
}

// Held by a call for as long as it runs: Lua code it runs may change the registry.
std::shared_ptr<PbTypePool> PoolOf(lua_State* L) { return RegistryOf(L).Pool(); }

std::string StringArg(lua_State* L, int arg, const char* function) {
    std::size_t length = 0;
    const char* data = CheckStringArg(L, arg, function, length);
    return std::string(data, length);
}

int Load(lua_State* L) {
    std::size_t length = 0;
    const char* bytes = CheckStringArg(L, 1, "load", length);
    RegistryOf(L).LoadDescriptorSet(std::string_view(bytes, length));
    lua_pushboolean(L, 1);
    return 1;
}

int LoadFile(lua_State* L) {
    const std::string path = StringArg(L, 1, "loadfile");
    std::ifstream file(path, std::ios::binary);
    if (!file) throw ModuleError("pb.loadfile: cannot open '" + path + "'");
    std::ostringstream content;
    content << file.rdbuf();
    if (file.bad()) throw ModuleError("pb.loadfile: cannot read '" + path + "'");
    const std::string data = content.str();
    constexpr std::string_view kProtoSuffix = ".proto";
    if (path.size() >= kProtoSuffix.size() && path.compare(path.size() - kProtoSuffix.size(), kProtoSuffix.size(),
                                                           kProtoSuffix) == 0) {
        RegistryOf(L).LoadProtoText(data, path);
    } else {
        RegistryOf(L).LoadDescriptorSet(data);
    }
    lua_pushboolean(L, 1);
    return 1;
}

int LoadProto(lua_State* L) {
    std::size_t length = 0;
    const char* text = CheckStringArg(L, 1, "loadproto", length);
    const std::string name = lua_isnoneornil(L, 2) ? std::string() : StringArg(L, 2, "loadproto");
    const std::string used = RegistryOf(L).LoadProtoText(std::string_view(text, length), name);
    lua_pushlstring(L, used.data(), used.size());
    return 1;
}

std::unique_ptr<pb::Message> NewMessage(PbTypePool& pool, const pb::Descriptor* type) {
    const pb::Message* prototype = pool.Factory().GetPrototype(type);
    if (prototype == nullptr) throw ModuleError("pb: no message factory for '" + type->full_name() + "'");
    return std::unique_ptr<pb::Message>(prototype->New());
}

int Encode(lua_State* L) {
    const std::shared_ptr<PbTypePool> pool = PoolOf(L);
    const pb::Descriptor* type = pool->RequireMessage(StringArg(L, 1, "encode"), "pb.encode");
    if (lua_type(L, 2) != LUA_TTABLE) {
        throw ModuleError(ArgError("encode", 2, std::string("table expected, got ") + lua_typename(L, lua_type(L, 2))));
    }
    std::unique_ptr<pb::Message> message = NewMessage(*pool, type);
    PbEncodeTable(L, 2, *message);
    if (!message->IsInitialized()) {
        throw ModuleError("pb.encode: '" + type->full_name() + "' misses required fields: " +
                          message->InitializationErrorString());
    }
    // Deterministic: map entries go out sorted by key, so equal tables give
    // equal bytes (protobuf's own map order differs from run to run).
    std::string bytes;
    {
        pb::io::StringOutputStream sink(&bytes);
        pb::io::CodedOutputStream out(&sink);
        out.SetSerializationDeterministic(true);
        if (!message->SerializePartialToCodedStream(&out) || out.HadError()) {
            throw ModuleError("pb.encode: cannot serialize '" + type->full_name() + "'");
        }
    }
    lua_pushlstring(L, bytes.data(), bytes.size());
    return 1;
}

int Decode(lua_State* L) {
    const std::shared_ptr<PbTypePool> pool = PoolOf(L);
    const pb::Descriptor* type = pool->RequireMessage(StringArg(L, 1, "decode"), "pb.decode");
    std::size_t length = 0;
    const char* bytes = lua_isnoneornil(L, 2) ? "" : CheckStringArg(L, 2, "decode", length);
    std::unique_ptr<pb::Message> message = NewMessage(*pool, type);
    if (length > static_cast<std::size_t>(INT_MAX) ||
        !message->ParsePartialFromArray(bytes, static_cast<int>(length))) {
        throw ModuleError("pb.decode: malformed bytes for '" + type->full_name() + "' (" + std::to_string(length) +
                          " bytes)");
    }
    PbPushMessage(L, *message);
    return 1;
}

int Clear(lua_State* L) {
    if (lua_isnoneornil(L, 1)) {
        RegistryOf(L).ClearAll();
        lua_pushboolean(L, 1);
    } else {
        lua_pushboolean(L, RegistryOf(L).Clear(StringArg(L, 1, "clear")));
    }
    return 1;
}

void PushText(lua_State* L, const std::string& text) { lua_pushlstring(L, text.data(), text.size()); }

int Type(lua_State* L) {
    const std::shared_ptr<PbTypePool> pool = PoolOf(L);
    const std::string name = StringArg(L, 1, "type");
    if (const pb::Descriptor* message = pool->FindMessage(name)) {
        PushText(L, message->full_name());
        PushText(L, message->name());
        lua_pushstring(L, message->options().map_entry() ? "map" : "message");
        return 3;
    }
    if (const pb::EnumDescriptor* e = pool->FindEnum(name)) {
        PushText(L, e->full_name());
        PushText(L, e->name());
        lua_pushstring(L, "enum");
        return 3;
    }
    lua_pushnil(L);
    return 1;
}

// Iterators hand out rows of a table built up front: upvalue 1 is the rows,
// upvalue 2 the next index; each row keeps its value count in field "n".
int NextRow(lua_State* L) {
    const int next = static_cast<int>(lua_tonumber(L, lua_upvalueindex(2)));
    lua_rawgeti(L, lua_upvalueindex(1), next);
    if (lua_isnil(L, -1)) return 0;
    lua_pushnumber(L, next + 1);
    lua_replace(L, lua_upvalueindex(2));
    const int row = lua_gettop(L);
    lua_getfield(L, row, "n");
    const int count = static_cast<int>(lua_tonumber(L, -1));
    lua_pop(L, 1);
    if (!lua_checkstack(L, count)) return 0;
    for (int i = 1; i <= count; ++i) lua_rawgeti(L, row, i);
    return count;
}

void PushIterator(lua_State* L) {  // rows table on top
    lua_pushnumber(L, 1);
    lua_pushcclosure(L, NextRow, 2);
}

// Adds the values pushed since base as one row of the table at rows.
void StoreRow(lua_State* L, int rows, int base, int index) {
    const int count = lua_gettop(L) - base;
    lua_createtable(L, count, 1);
    for (int i = count; i >= 1; --i) {
        lua_pushvalue(L, base + i);
        lua_rawseti(L, -2, i);
    }
    lua_pushnumber(L, count);
    lua_setfield(L, -2, "n");
    lua_rawseti(L, rows, index);
    lua_settop(L, base);
}

int Types(lua_State* L) {
    const std::vector<PbTypeInfo> types = PoolOf(L)->AllTypes();
    lua_createtable(L, static_cast<int>(types.size()), 0);
    const int rows = lua_gettop(L);
    int index = 0;
    for (const PbTypeInfo& info : types) {
        PushText(L, info.fullName);
        PushText(L, info.baseName);
        PushText(L, info.kind);
        StoreRow(L, rows, rows, ++index);
    }
    PushIterator(L);
    return 1;
}

const char* LabelOf(const pb::FieldDescriptor* field) {
    if (field->is_repeated()) return "repeated";
    if (field->is_required()) return "required";
    return "optional";
}

// Pushes name, number, type, default, label, oneof; returns the count.
int PushField(lua_State* L, const pb::FieldDescriptor* field) {
    PushText(L, field->name());
    lua_pushnumber(L, field->number());
    if (field->message_type() != nullptr) PushText(L, field->message_type()->full_name());
    else if (field->enum_type() != nullptr) PushText(L, field->enum_type()->full_name());
    else lua_pushstring(L, field->type_name());
    PbPushFieldDefault(L, field);
    lua_pushstring(L, LabelOf(field));
    if (const pb::OneofDescriptor* oneof = field->real_containing_oneof()) PushText(L, oneof->name());
    else lua_pushnil(L);
    return 6;
}

int Field(lua_State* L) {
    const std::shared_ptr<PbTypePool> pool = PoolOf(L);
    const pb::Descriptor* type = pool->RequireMessage(StringArg(L, 1, "field"), "pb.field");
    const pb::FieldDescriptor* field = nullptr;
    if (lua_type(L, 2) == LUA_TNUMBER) {
        const double number = lua_tonumber(L, 2);
        if (number >= 1 && number <= INT_MAX) field = type->FindFieldByNumber(static_cast<int>(number));
    } else {
        field = type->FindFieldByName(StringArg(L, 2, "field"));
    }
    if (field == nullptr) {
        lua_pushnil(L);
        return 1;
    }
    return PushField(L, field);
}

int Fields(lua_State* L) {
    const std::shared_ptr<PbTypePool> pool = PoolOf(L);
    const pb::Descriptor* type = pool->RequireMessage(StringArg(L, 1, "fields"), "pb.fields");
    lua_createtable(L, type->field_count(), 0);
    const int rows = lua_gettop(L);
    for (int i = 0; i < type->field_count(); ++i) {
        PushField(L, type->field(i));
        StoreRow(L, rows, rows, i + 1);
    }
    PushIterator(L);
    return 1;
}

int Enum(lua_State* L) {
    const std::shared_ptr<PbTypePool> pool = PoolOf(L);
    const pb::EnumDescriptor* type = pool->RequireEnum(StringArg(L, 1, "enum"), "pb.enum");
    if (lua_type(L, 2) == LUA_TNUMBER) {
        const double number = lua_tonumber(L, 2);
        const pb::EnumValueDescriptor* value = number >= INT_MIN && number <= INT_MAX && number == static_cast<int>(number)
                                                   ? type->FindValueByNumber(static_cast<int>(number))
                                                   : nullptr;
        if (value == nullptr) lua_pushnil(L);
        else PushText(L, value->name());
        return 1;
    }
    const pb::EnumValueDescriptor* value = type->FindValueByName(StringArg(L, 2, "enum"));
    if (value == nullptr) lua_pushnil(L);
    else lua_pushnumber(L, value->number());
    return 1;
}

int CollectRegistry(lua_State* L) {
    static_cast<PbRegistry*>(lua_touserdata(L, 1))->~PbRegistry();
    return 0;
}

const luaL_Reg kPbFunctions[] = {
    {"load", ModuleGuard<Load>},
    {"loadfile", ModuleGuard<LoadFile>},
    {"loadproto", ModuleGuard<LoadProto>},
    {"encode", ModuleGuard<Encode>},
    {"decode", ModuleGuard<Decode>},
    {"clear", ModuleGuard<Clear>},
    {"type", ModuleGuard<Type>},
    {"types", ModuleGuard<Types>},
    {"field", ModuleGuard<Field>},
    {"fields", ModuleGuard<Fields>},
    {"enum", ModuleGuard<Enum>},
    {nullptr, nullptr},
};

// One registry per state, shared by every opening of the module.
void PushRegistry(lua_State* L) {
    lua_getfield(L, LUA_REGISTRYINDEX, kRegistryKey);
    if (!lua_isnil(L, -1)) return;
    lua_pop(L, 1);
    void* memory = lua_newuserdata(L, sizeof(PbRegistry));
    new (memory) PbRegistry();
    luaL_newmetatable(L, kRegistryMeta);
    lua_pushcfunction(L, CollectRegistry);
    lua_setfield(L, -2, "__gc");
    lua_setmetatable(L, -2);
    lua_pushvalue(L, -1);
    lua_setfield(L, LUA_REGISTRYINDEX, kRegistryKey);
}

int OpenPb(lua_State* L) {
    PushRegistry(L);
    const int registry = lua_gettop(L);
    lua_createtable(L, 0, static_cast<int>(std::size(kPbFunctions)));
    for (const luaL_Reg* entry = kPbFunctions; entry->name != nullptr; ++entry) {
        lua_pushvalue(L, registry);
        lua_pushcclosure(L, entry->func, 1);
        lua_setfield(L, -2, entry->name);
    }
    lua_pushvalue(L, -1);
    lua_setglobal(L, "pb");
    lua_getfield(L, LUA_REGISTRYINDEX, "_LOADED");
    if (lua_istable(L, -1)) {
        lua_pushvalue(L, -2);
        lua_setfield(L, -2, "pb");
    }
    lua_pop(L, 1);
    lua_remove(L, registry);
    return 1;
}

} // namespace
} // namespace LuaInterface::Modules

extern "C" int luaopen_pb(lua_State* L) { return LuaInterface::Modules::ModuleGuard<LuaInterface::Modules::OpenPb>(L); }
