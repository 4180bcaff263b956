/*
 * Converts between Lua tables and protobuf messages by walking the message's descriptor through
 * reflection. Encoding enters at PbEncodeTable, which reads each field's value and hands it to
 * StoreValue or, for a map, to EncodeMap; a nested table leads back into PbEncodeTable one level
 * deeper. Decoding mirrors this: PbPushMessage builds a table, PushValue pushes one value at a
 * time, and a nested message re-enters PbPushMessage. All working state is on the Lua stack and in
 * the message, so a throw halfway through an encode leaves extra values on the stack and the
 * message partly filled.
 */
#include "luart/modules/PbCodec.h"

#include "luart/modules/ModuleGuard.h"

#include <google/protobuf/descriptor.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>

namespace LuaInterface::Modules {

namespace pb = google::protobuf;

namespace {

constexpr double kMaxExactInteger = 9007199254740992.0;  // 2^53
// 2^63 and 2^64 are exact as doubles, while the largest int64 and uint64 values are not. Range
// checks therefore use these as exclusive upper bounds.
constexpr double kTwoPow63 = 9223372036854775808.0;
constexpr double kTwoPow64 = 18446744073709551616.0;
// Slots reserved for each nesting level. The deepest use is a map entry: the map, its key, its
// value and a copied key or the __tostring call on top of them.
constexpr int kStackPerLevel = 8;

// Never returns, so callers need no return or fallback after it. It pops nothing, and whatever the
// caller had pushed is still on the Lua stack.
[[noreturn]] void FieldError(const pb::FieldDescriptor* field, const std::string& what) {
    throw ModuleError("pb.encode: field '" + field->full_name() + "' (" + field->type_name() + "): " + what);
}

std::string TypeOf(lua_State* L, int index) { return lua_typename(L, lua_type(L, index)); }

// The caller must have checked that the value is a number, because lua_tonumber gives 0 for values
// it cannot convert and that would pass as an integer. 3.0 is accepted; 3.5, NaN and the
// infinities are refused.
double IntegralNumber(lua_State* L, int index, const pb::FieldDescriptor* field) {
    const double value = lua_tonumber(L, index);
    if (!std::isfinite(value) || value != std::trunc(value)) {
        FieldError(field, "integer expected, got " + std::to_string(value));
    }
    return value;
}

// Decimal text with optional '#' prefix, sign and LL/ULL suffix.
bool ParseIntegerText(std::string text, bool isSigned, int64_t& asSigned, uint64_t& asUnsigned) {
    if (!text.empty() && text.front() == '#') text.erase(0, 1);
    // ULL has to be tried before LL: otherwise "5ULL" would lose only "LL" and the remaining "5U"
    // would fail as a non-digit. A bare "LL" is not longer than its suffix, so it stays whole and
    // fails below.
    for (const char* suffix : {"ULL", "ull", "LL", "ll"}) {
        const std::size_t n = std::strlen(suffix);
        if (text.size() > n && text.compare(text.size() - n, n, suffix) == 0) {
            text.resize(text.size() - n);
            break;
        }
    }
    bool negative = false;
    std::size_t i = 0;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
    // Nothing but a prefix or sign, such as "", "#" or "-", is not a number.
    if (i == text.size()) return false;
    uint64_t magnitude = 0;
    for (; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9') return false;
        const uint64_t digit = static_cast<uint64_t>(text[i] - '0');
        // Tests for overflow before multiplying. With magnitude 1844674407370955161, digit 5 gives
        // a limit of 1844674407370955161 and passes as 2^64-1; digit 6 lowers the limit to
        // 1844674407370955160 and is refused.
        if (magnitude > (std::numeric_limits<uint64_t>::max() - digit) / 10) return false;
        magnitude = magnitude * 10 + digit;
    }
    if (isSigned) {
        constexpr uint64_t kMinMagnitude = uint64_t{1} << 63;
        // The negative side reaches one further than the positive: magnitude 2^63 is valid as
        // -2^63 but not as +2^63.
        if (negative ? magnitude > kMinMagnitude : magnitude >= kMinMagnitude) return false;
        // Negates in unsigned arithmetic, where wrapping is defined; negating a signed value would
        // overflow for -2^63. Magnitude 5 becomes 2^64-5, which converts to -5.
        asSigned = negative ? static_cast<int64_t>(0 - magnitude) : static_cast<int64_t>(magnitude);
        return true;
    }
    // "-0" is accepted for an unsigned field, "-1" is not.
    if (negative && magnitude != 0) return false;
    asUnsigned = magnitude;
    return true;
}

// Text of a value through its __tostring, called protected so no Lua error escapes here.
bool ToStringMeta(lua_State* L, int index, std::string& out) {
    // The index must be absolute: the metafield is pushed before the value is copied, so a
    // negative index would then point one slot off. When there is no such metafield, nothing has
    // been pushed.
    if (!luaL_getmetafield(L, index, "__tostring")) return false;
    lua_pushvalue(L, index);
    // Either way the call leaves exactly one value, an error or a result, so a single pop restores
    // the stack. A number returned by __tostring does not count as text.
    if (lua_pcall(L, 1, 1, 0) != 0 || lua_type(L, -1) != LUA_TSTRING) {
        lua_pop(L, 1);
        return false;
    }
    std::size_t length = 0;
    const char* text = lua_tolstring(L, -1, &length);
    // Copied before the pop, since Lua may collect the string once it is off the stack.
    out.assign(text, length);
    lua_pop(L, 1);
    return true;
}

// Writes only s when isSigned is set and only u otherwise; the caller must read the matching one.
// Numbers are converted directly, while strings and __tostring results go through ParseIntegerText
// and so keep all their digits.
void Read64(lua_State* L, int index, const pb::FieldDescriptor* field, bool isSigned, int64_t& s, uint64_t& u) {
    const int type = lua_type(L, index);
    if (type == LUA_TNUMBER) {
        const double value = IntegralNumber(L, index, field);
        // Must come before the casts, because converting a double outside the target's range is
        // undefined.
        if (isSigned ? (value < -kTwoPow63 || value >= kTwoPow63) : (value < 0 || value >= kTwoPow64)) {
            FieldError(field, "number out of range");
        }
        if (isSigned) s = static_cast<int64_t>(value);
        else u = static_cast<uint64_t>(value);
        return;
    }
    std::string text;
    if (type == LUA_TSTRING) {
        std::size_t length = 0;
        const char* data = lua_tolstring(L, index, &length);
        text.assign(data, length);
    } else if (!ToStringMeta(L, index, text)) {
        FieldError(field, "integer expected, got " + TypeOf(L, index));
    }
    if (!ParseIntegerText(text, isSigned, s, u)) FieldError(field, "bad 64-bit integer '" + text + "'");
}

int EnumNumber(lua_State* L, int index, const pb::FieldDescriptor* field) {
    const pb::EnumDescriptor* type = field->enum_type();
    // Compares the exact type because lua_isstring would also be true for numbers, which are
    // looked up differently below.
    if (lua_type(L, index) == LUA_TSTRING) {
        const char* name = lua_tostring(L, index);
        const pb::EnumValueDescriptor* value = type->FindValueByName(name);
        if (value == nullptr) FieldError(field, "unknown name '" + std::string(name) + "' of enum " + type->full_name());
        return value->number();
    }
    if (lua_type(L, index) != LUA_TNUMBER) FieldError(field, "enum name or number expected, got " + TypeOf(L, index));
    const double number = IntegralNumber(L, index, field);
    if (number < std::numeric_limits<int32_t>::min() || number > std::numeric_limits<int32_t>::max()) {
        FieldError(field, "enum number out of range");
    }
    const int value = static_cast<int>(number);
    // The syntax that counts is that of the file defining the enum, not of the file defining the
    // message. An unlisted number passes for a proto3 enum and is refused for others.
    if (type->FindValueByNumber(value) == nullptr && type->file()->syntax() != pb::FileDescriptor::SYNTAX_PROTO3) {
        FieldError(field, "unknown number " + std::to_string(value) + " of enum " + type->full_name());
    }
    return value;
}

// Validates and converts one Lua value, then stores it with set (singular) or add (repeated).
void StoreValue(lua_State* L, int index, pb::Message& message, const pb::FieldDescriptor* field, bool add,
                int depth) {
    const pb::Reflection* r = message.GetReflection();
    const int type = lua_type(L, index);
    // Requires the exact Lua type, so Lua's own coercions do not apply: the string "12" is refused
    // for an int32 field, and the number 12 for a string field.
    const auto expect = [&](int luaType, const char* what) {
        if (type != luaType) FieldError(field, std::string(what) + " expected, got " + TypeOf(L, index));
    };
    switch (field->cpp_type()) {
    case pb::FieldDescriptor::CPPTYPE_INT32: {
        expect(LUA_TNUMBER, "number");
        const double v = IntegralNumber(L, index, field);
        if (v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max()) {
            FieldError(field, "number out of range");
        }
        add ? r->AddInt32(&message, field, static_cast<int32_t>(v)) : r->SetInt32(&message, field, static_cast<int32_t>(v));
        break;
    }
    case pb::FieldDescriptor::CPPTYPE_UINT32: {
        expect(LUA_TNUMBER, "number");
        const double v = IntegralNumber(L, index, field);
        if (v < 0 || v > std::numeric_limits<uint32_t>::max()) FieldError(field, "number out of range");
        add ? r->AddUInt32(&message, field, static_cast<uint32_t>(v))
            : r->SetUInt32(&message, field, static_cast<uint32_t>(v));
        break;
    }
    case pb::FieldDescriptor::CPPTYPE_INT64:
    case pb::FieldDescriptor::CPPTYPE_UINT64: {
        const bool isSigned = field->cpp_type() == pb::FieldDescriptor::CPPTYPE_INT64;
        int64_t s = 0;
        uint64_t u = 0;
        Read64(L, index, field, isSigned, s, u);
        if (isSigned) add ? r->AddInt64(&message, field, s) : r->SetInt64(&message, field, s);
        else add ? r->AddUInt64(&message, field, u) : r->SetUInt64(&message, field, u);
        break;
    }
    case pb::FieldDescriptor::CPPTYPE_DOUBLE:
        expect(LUA_TNUMBER, "number");
        add ? r->AddDouble(&message, field, lua_tonumber(L, index)) : r->SetDouble(&message, field, lua_tonumber(L, index));
        break;
    case pb::FieldDescriptor::CPPTYPE_FLOAT: {
        expect(LUA_TNUMBER, "number");
        const double v = lua_tonumber(L, index);
        // Casting a double beyond the float range is undefined, so such values are turned into
        // infinity by hand: 1e39 becomes +infinity. NaN fails both comparisons and reaches the
        // cast, which keeps it NaN.
        constexpr double kMax = std::numeric_limits<float>::max();
        const float f = v > kMax    ? std::numeric_limits<float>::infinity()
                        : v < -kMax ? -std::numeric_limits<float>::infinity()
                                    : static_cast<float>(v);
        add ? r->AddFloat(&message, field, f) : r->SetFloat(&message, field, f);
        break;
    }
    case pb::FieldDescriptor::CPPTYPE_BOOL:
        expect(LUA_TBOOLEAN, "boolean");
        add ? r->AddBool(&message, field, lua_toboolean(L, index) != 0)
            : r->SetBool(&message, field, lua_toboolean(L, index) != 0);
        break;
    // Covers both string and bytes fields. The explicit length keeps embedded zero bytes.
    case pb::FieldDescriptor::CPPTYPE_STRING: {
        expect(LUA_TSTRING, "string");
        std::size_t length = 0;
        const char* data = lua_tolstring(L, index, &length);
        std::string value(data, length);
        add ? r->AddString(&message, field, std::move(value)) : r->SetString(&message, field, std::move(value));
        break;
    }
    case pb::FieldDescriptor::CPPTYPE_ENUM: {
        const int value = EnumNumber(L, index, field);
        add ? r->AddEnumValue(&message, field, value) : r->SetEnumValue(&message, field, value);
        break;
    }
    case pb::FieldDescriptor::CPPTYPE_MESSAGE: {
        expect(LUA_TTABLE, "table");
        // The child belongs to the parent message and must not be freed here. Creating it marks a
        // singular field as present, so an empty table still encodes as a set, empty message.
        pb::Message* child = add ? r->AddMessage(&message, field) : r->MutableMessage(&message, field);
        PbEncodeTable(L, index, *child, depth + 1);
        break;
    }
    }
}

// Reflection exposes a map as repeated entry messages, so each Lua pair becomes one added entry
// with its key and value set as singular fields. The index must be absolute, as the walk keeps
// pushing onto the stack.
void EncodeMap(lua_State* L, int index, pb::Message& message, const pb::FieldDescriptor* field, int depth) {
    const pb::Descriptor* entryType = field->message_type();
    const pb::FieldDescriptor* keyField = entryType->map_key();
    const pb::FieldDescriptor* valueField = entryType->map_value();
    const pb::Reflection* r = message.GetReflection();
    lua_pushnil(L);
    while (lua_next(L, index) != 0) {
        const int value = lua_gettop(L);
        const int key = value - 1;
        pb::Message* entry = r->AddMessage(&message, field);
        // Number keys of string maps stay as they are: convert a copy, never the key lua_next walks.
        if (keyField->cpp_type() == pb::FieldDescriptor::CPPTYPE_STRING && lua_type(L, key) == LUA_TNUMBER) {
            lua_pushvalue(L, key);
            // Converts in place, so the copy turns from the number 5 into the string "5" and then
            // meets the string check in StoreValue.
            lua_tostring(L, -1);
            StoreValue(L, lua_gettop(L), *entry, keyField, false, depth);
            lua_pop(L, 1);
        } else {
            StoreValue(L, key, *entry, keyField, false, depth);
        }
        // The entry message counts as a level of its own: for a map in a table at depth 3, a
        // message value is encoded at depth 5.
        StoreValue(L, value, *entry, valueField, false, depth + 1);
        // Pops the value only; lua_next needs the key on top to find the next pair.
        lua_pop(L, 1);
    }
}

void Push64(lua_State* L, double asDouble, bool exact, const std::string& text) {
    if (exact) lua_pushnumber(L, asDouble);
    else lua_pushlstring(L, text.data(), text.size());
}

// 9007199254740992 is pushed as a number, 9007199254740993 as the string "9007199254740993", since
// a double cannot hold it. Both bounds are compared directly because negating the smallest int64
// would overflow.
void PushInt64(lua_State* L, int64_t v) {
    const bool exact = v >= -static_cast<int64_t>(kMaxExactInteger) && v <= static_cast<int64_t>(kMaxExactInteger);
    Push64(L, static_cast<double>(v), exact, exact ? std::string() : std::to_string(v));
}

void PushUInt64(lua_State* L, uint64_t v) {
    const bool exact = v <= static_cast<uint64_t>(kMaxExactInteger);
    Push64(L, static_cast<double>(v), exact, exact ? std::string() : std::to_string(v));
}

// When several names share a number, the lookup gives the first one defined, so a value encoded
// under an alias can come back under another name.
void PushEnum(lua_State* L, const pb::EnumDescriptor* type, int number) {
    if (const pb::EnumValueDescriptor* value = type->FindValueByNumber(number)) {
        lua_pushstring(L, value->name().c_str());
    } else {
        lua_pushnumber(L, number);
    }
}

// Pushes exactly one value, which the callers' stack handling relies on. A non-negative at picks
// that element of a repeated field; -1 reads a singular field.
void PushValue(lua_State* L, const pb::Message& message, const pb::FieldDescriptor* field, int at, int depth) {
    const pb::Reflection* r = message.GetReflection();
    const bool repeated = at >= 0;
    switch (field->cpp_type()) {
    case pb::FieldDescriptor::CPPTYPE_INT32:
        lua_pushnumber(L, repeated ? r->GetRepeatedInt32(message, field, at) : r->GetInt32(message, field));
        break;
    case pb::FieldDescriptor::CPPTYPE_UINT32:
        lua_pushnumber(L, repeated ? r->GetRepeatedUInt32(message, field, at) : r->GetUInt32(message, field));
        break;
    case pb::FieldDescriptor::CPPTYPE_INT64:
        PushInt64(L, repeated ? r->GetRepeatedInt64(message, field, at) : r->GetInt64(message, field));
        break;
    case pb::FieldDescriptor::CPPTYPE_UINT64:
        PushUInt64(L, repeated ? r->GetRepeatedUInt64(message, field, at) : r->GetUInt64(message, field));
        break;
    case pb::FieldDescriptor::CPPTYPE_DOUBLE:
        lua_pushnumber(L, repeated ? r->GetRepeatedDouble(message, field, at) : r->GetDouble(message, field));
        break;
    case pb::FieldDescriptor::CPPTYPE_FLOAT:
        // The float widens to Lua's double without rounding back, so a stored 0.1 shows as about
        // 0.100000001490116.
        lua_pushnumber(L, repeated ? r->GetRepeatedFloat(message, field, at) : r->GetFloat(message, field));
        break;
    case pb::FieldDescriptor::CPPTYPE_BOOL:
        lua_pushboolean(L, repeated ? r->GetRepeatedBool(message, field, at) : r->GetBool(message, field));
        break;
    case pb::FieldDescriptor::CPPTYPE_STRING: {
        // The reference returned below may point into this buffer instead of the message, so it
        // has to live until the string is pushed.
        std::string scratch;
        const std::string& value = repeated ? r->GetRepeatedStringReference(message, field, at, &scratch)
                                            : r->GetStringReference(message, field, &scratch);
        lua_pushlstring(L, value.data(), value.size());
        break;
    }
    case pb::FieldDescriptor::CPPTYPE_ENUM:
        PushEnum(L, field->enum_type(),
                 repeated ? r->GetRepeatedEnumValue(message, field, at) : r->GetEnumValue(message, field));
        break;
    case pb::FieldDescriptor::CPPTYPE_MESSAGE:
        PbPushMessage(L, repeated ? r->GetRepeatedMessage(message, field, at) : r->GetMessage(message, field),
                      depth + 1);
        break;
    }
}

} // namespace

void PbEncodeTable(lua_State* L, int index, pb::Message& message, int depth) {
    // Depths 0 to 100 are accepted. The limit also stops a table that contains itself, which would
    // otherwise recurse without end.
    if (depth > kPbMaxDepth) throw ModuleError("pb.encode: tables nested deeper than " + std::to_string(kPbMaxDepth));
    if (!lua_checkstack(L, kStackPerLevel)) throw ModuleError("pb.encode: Lua stack exhausted");
    // Makes a relative index absolute, since the pushes below would shift it: with three values on
    // the stack, -1 becomes 3.
    index = index < 0 ? lua_gettop(L) + index + 1 : index;
    const pb::Descriptor* type = message.GetDescriptor();
    // Fields are visited in declaration order. If a table sets two members of one oneof, the later
    // declared one remains, because setting a member clears the others.
    for (int i = 0; i < type->field_count(); ++i) {
        const pb::FieldDescriptor* field = type->field(i);
        lua_pushlstring(L, field->name().data(), field->name().size());
        // A raw read, so __index is not consulted: fields supplied only through a metatable count
        // as absent, and no Lua code runs here.
        lua_rawget(L, index);
        const int value = lua_gettop(L);
        // An absent field stays unset in the message. false is not nil and goes on to the type
        // checks.
        if (lua_isnil(L, value)) {
            lua_pop(L, 1);
            continue;
        }
        if (field->is_map() || field->is_repeated()) {
            if (lua_type(L, value) != LUA_TTABLE) FieldError(field, "table expected, got " + TypeOf(L, value));
            // Maps are repeated fields too, so they must be told apart before the array path.
            if (field->is_map()) {
                EncodeMap(L, value, message, field, depth);
            } else {
                const int count = static_cast<int>(lua_objlen(L, value));
                for (int n = 1; n <= count; ++n) {
                    lua_rawgeti(L, value, n);
                    // The length can span a gap: if {1, nil, 3} reports length 3, the error names
                    // index 2. Keys outside 1 to count are not looked at.
                    if (lua_isnil(L, -1)) FieldError(field, "hole at index " + std::to_string(n));
                    StoreValue(L, lua_gettop(L), message, field, true, depth);
                    lua_pop(L, 1);
                }
            }
        } else {
            StoreValue(L, value, message, field, false, depth);
        }
        lua_pop(L, 1);
    }
}

void PbPushMessage(lua_State* L, const pb::Message& message, int depth) {
    if (depth > kPbMaxDepth) throw ModuleError("pb.decode: messages nested deeper than " + std::to_string(kPbMaxDepth));
    if (!lua_checkstack(L, kStackPerLevel)) throw ModuleError("pb.decode: Lua stack exhausted");
    const pb::Descriptor* type = message.GetDescriptor();
    const pb::Reflection* r = message.GetReflection();
    lua_createtable(L, 0, type->field_count());
    // Kept as an absolute index because the loop pushes further values above the table.
    const int table = lua_gettop(L);
    for (int i = 0; i < type->field_count(); ++i) {
        const pb::FieldDescriptor* field = type->field(i);
        if (field->is_map()) {
            const pb::FieldDescriptor* keyField = field->message_type()->map_key();
            const pb::FieldDescriptor* valueField = field->message_type()->map_value();
            const int count = r->FieldSize(message, field);
            lua_createtable(L, 0, count);
            for (int n = 0; n < count; ++n) {
                const pb::Message& entry = r->GetRepeatedMessage(message, field, n);
                PushValue(L, entry, keyField, -1, depth);
                PushValue(L, entry, valueField, -1, depth);
                // Takes both key and value off the stack. If two entries have the same key, the
                // later one replaces the earlier.
                lua_rawset(L, -3);
            }
        } else if (field->is_repeated()) {
            const int count = r->FieldSize(message, field);
            lua_createtable(L, count, 0);
            for (int n = 0; n < count; ++n) {
                PushValue(L, message, field, n, depth);
                // Protobuf elements count from 0, Lua arrays from 1.
                lua_rawseti(L, -2, n + 1);
            }
        } else if (field->cpp_type() == pb::FieldDescriptor::CPPTYPE_MESSAGE || field->containing_oneof() != nullptr) {
            // Reading an unset message would yield its default instance, and a type that contains
            // itself would then recurse up to the depth limit. Nothing has been pushed yet, so
            // skipping needs no pop.
            if (!r->HasField(message, field)) continue;
            PushValue(L, message, field, -1, depth);
        } else {
            // With no presence check, an unset field reads as its declared default.
            PushValue(L, message, field, -1, depth);
        }
        lua_setfield(L, table, field->name().c_str());
    }
}

// Pushes exactly one value in every case, nil included, so that callers can count on a fixed
// number of results.
void PbPushFieldDefault(lua_State* L, const pb::FieldDescriptor* field) {
    // Has to come first: the default_value accessors are only valid for singular fields. Maps are
    // caught here as well, being repeated.
    if (field->is_repeated()) {
        lua_pushnil(L);
        return;
    }
    switch (field->cpp_type()) {
    case pb::FieldDescriptor::CPPTYPE_INT32: lua_pushnumber(L, field->default_value_int32()); break;
    case pb::FieldDescriptor::CPPTYPE_UINT32: lua_pushnumber(L, field->default_value_uint32()); break;
    case pb::FieldDescriptor::CPPTYPE_INT64: PushInt64(L, field->default_value_int64()); break;
    case pb::FieldDescriptor::CPPTYPE_UINT64: PushUInt64(L, field->default_value_uint64()); break;
    case pb::FieldDescriptor::CPPTYPE_DOUBLE: lua_pushnumber(L, field->default_value_double()); break;
    case pb::FieldDescriptor::CPPTYPE_FLOAT: lua_pushnumber(L, field->default_value_float()); break;
    case pb::FieldDescriptor::CPPTYPE_BOOL: lua_pushboolean(L, field->default_value_bool()); break;
    case pb::FieldDescriptor::CPPTYPE_STRING:
        lua_pushlstring(L, field->default_value_string().data(), field->default_value_string().size());
        break;
    case pb::FieldDescriptor::CPPTYPE_ENUM: lua_pushstring(L, field->default_value_enum()->name().c_str()); break;
    case pb::FieldDescriptor::CPPTYPE_MESSAGE: lua_pushnil(L); break;
    }
}

} // namespace LuaInterface::Modules
