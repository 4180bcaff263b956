// The "struct" module: binary packing with the letters of the classic Lua 5.1
// struct library.
//
//   struct.pack(fmt, ...)      -> string
//   struct.unpack(fmt, s [,i]) -> values..., next position (i is 1-based)
//   struct.size(fmt)           -> byte count (errors for 's' and 'c0')
//
// Letters: ' ' ignored; '<' little, '>' big, '=' native byte order (default
// native); '!n' maximum alignment n (power of two, '!' alone = native, default 1);
// 'x' one pad byte; 'b'/'B' signed/unsigned char; 'h'/'H' short; 'l'/'L' long
// (8 bytes); 'T' size_t; 'i'/'I'[n] int of n bytes (1..8, default 4); 'f' float;
// 'd' double; 's' zero-terminated string; 'c'[n] n raw chars (default 1; 'c0'
// packs the whole string, and on unpack takes its length from the value unpacked
// just before it). Integers are Lua numbers, exact up to 2^53.

#include "luart/modules/LuaModules.h"

#include "luart/modules/ByteCodec.h"
#include "luart/modules/ModuleGuard.h"

#include <cctype>
#include <cstddef>
#include <cstring>
#include <string>

namespace LuaInterface::Modules {
namespace {

constexpr std::size_t kNativeMaxAlign = alignof(double);
constexpr std::size_t kDefaultIntSize = sizeof(int);
// Limits counts such as the 20 in 'c20' to 16777216. ReadCount checks after each digit, so the
// next step is at most 16777216 * 10 + 9, which fits even a 32-bit size_t.
constexpr std::size_t kMaxFormatCount = 1u << 24;

// Settings made by the control letters. They hold from the letter onwards until another one
// changes them.
struct FormatState {
    bool little = kNativeLittle;
    std::size_t maxAlign = 1;
};

// One item of a format string.
struct Item {
    char option = 0;
    std::size_t size = 0;   // bytes taken; 0 for 's' and 'c0' (variable)
    // Only Unpack reads this, to choose how the bits become a number.
    bool isSigned = false;
    bool hasCount = false;
};

// Walks a format string once, handing out data items and keeping the byte order and alignment in
// force. Pack, Unpack and Size share it, so all three agree on sizes and padding. It points into
// the caller's format without copying, so that string must outlive the reader; the callers leave
// it at stack index 1.
class FormatReader {
public:
    FormatReader(const char* format, std::size_t length, const char* function)
        : m_Format(format), m_End(format + length), m_Function(function) {}

    // Reads the next data item, applying control letters on the way.
    bool Next(Item& item) {
        while (m_Format < m_End) {
            const char option = *m_Format++;
            switch (option) {
            // In the control cases, continue goes on with the while loop, so these letters yield
            // no item. A format that ends in control letters returns false.
            case ' ': continue;
            case '<': m_State.little = true; continue;
            case '>': m_State.little = false; continue;
            case '=': m_State.little = kNativeLittle; continue;
            case '!': {
                const std::size_t align = HasDigit() ? ReadCount() : kNativeMaxAlign;
                // A power of two shares no bit with the number below it: 8 & 7 is 0, while 6 & 5
                // is 4 and is refused. Zero would pass that test, so it is checked by itself.
                // PaddingFor relies on this when it uses align - 1 as a mask.
                if (align == 0 || (align & (align - 1)) != 0) {
                    throw ModuleError(Prefix() + "alignment " + std::to_string(align) + " is not a power of 2");
                }
                m_State.maxAlign = align;
                continue;
            }
            default: break;
            }
            // Callers pass the same Item each time, so values from the previous letter must be
            // cleared.
            item = Item{};
            item.option = option;
            switch (option) {
            case 'x': item.size = 1; break;
            case 'b': item.size = 1; item.isSigned = true; break;
            case 'B': item.size = 1; break;
            case 'h': item.size = sizeof(short); item.isSigned = true; break;
            case 'H': item.size = sizeof(short); break;
            case 'l': item.size = sizeof(long); item.isSigned = true; break;
            case 'L': item.size = sizeof(long); break;
            case 'T': item.size = sizeof(std::size_t); break;
            case 'f': item.size = sizeof(float); break;
            case 'd': item.size = sizeof(double); break;
            case 's': item.size = 0; break;
            case 'i':
            case 'I': {
                item.isSigned = option == 'i';
                item.size = HasDigit() ? ReadCount() : kDefaultIntSize;
                if (item.size < 1 || item.size > kMaxIntegerBytes) {
                    throw ModuleError(Prefix() + "integral size " + std::to_string(item.size) +
                                      " out of limits [1," + std::to_string(kMaxIntegerBytes) + "]");
                }
                break;
            }
            case 'c':
                item.hasCount = HasDigit();
                item.size = item.hasCount ? ReadCount() : 1;
                break;
            default:
                throw ModuleError(Prefix() + "invalid format option '" + std::string(1, option) + "'");
            }
            return true;
        }
        return false;
    }

    // Pad bytes needed before an item placed at offset.
    std::size_t PaddingFor(const Item& item, std::size_t offset) const {
        if (item.option == 'c' || item.option == 's' || item.option == 'x' || item.size <= 1) return 0;
        // An item is aligned to its own size, capped by maxAlign. With '!4', an 'i' of 4 bytes at
        // offset 1 gets (4 - 1) & 3 = 3 pad bytes, and at offset 4 the outer mask turns 4 into 0.
        std::size_t align = item.size < m_State.maxAlign ? item.size : m_State.maxAlign;
        // The mask works only for powers of two, so an 'i3' under '!8' gets no padding.
        if ((align & (align - 1)) != 0) return 0;
        return (align - (offset & (align - 1))) & (align - 1);
    }

    bool Little() const { return m_State.little; }
    std::string Prefix() const { return std::string(m_Function) + ": "; }

private:
    // isdigit is undefined for negative values, which a plain char above 127 can have, so the cast
    // is needed.
    bool HasDigit() const { return m_Format < m_End && std::isdigit(static_cast<unsigned char>(*m_Format)); }

    std::size_t ReadCount() {
        std::size_t value = 0;
        while (HasDigit()) {
            value = value * 10 + static_cast<std::size_t>(*m_Format++ - '0');
            if (value > kMaxFormatCount) throw ModuleError(Prefix() + "count in format too large");
        }
        return value;
    }

    const char* m_Format;
    const char* m_End;
    const char* m_Function;
    FormatState m_State;
};

// Appends each item to one buffer, taking the next Lua argument for every letter except 'x'.
// Padding depends on the length so far: '!4bi' writes 1 byte, 3 zero bytes and 4 bytes, 8 in all.
int Pack(lua_State* L) {
    std::size_t formatLength = 0;
    const char* format = CheckStringArg(L, 1, "pack", formatLength);
    FormatReader reader(format, formatLength, "struct.pack");
    std::string out;
    int arg = 2;
    Item item;
    while (reader.Next(item)) {
        out.append(reader.PaddingFor(item, out.size()), '\0');
        switch (item.option) {
        case 'x': out.push_back('\0'); break;
        case 'f': AppendFloat(out, CheckNumberArg(L, arg++, "pack"), reader.Little()); break;
        case 'd': AppendDouble(out, CheckNumberArg(L, arg++, "pack"), reader.Little()); break;
        case 'c':
        case 's': {
            std::size_t length = 0;
            const char* text = CheckStringArg(L, arg, "pack", length);
            if (item.option == 's') {
                // Unpack ends an 's' at the first zero byte, so a string with one inside could not
                // be read back whole.
                if (std::memchr(text, '\0', length) != nullptr) {
                    throw ModuleError(ArgError("pack", arg, "string contains zeros"));
                }
                out.append(text, length);
                out.push_back('\0');
            } else if (item.size == 0) {
                out.append(text, length);
            } else {
                // Longer strings are cut to the count; shorter ones are refused, not padded.
                if (length < item.size) throw ModuleError(ArgError("pack", arg, "string too short"));
                out.append(text, item.size);
            }
            ++arg;
            break;
        }
        default:
            AppendInteger(out, NumberToBits(CheckNumberArg(L, arg++, "pack"), "struct.pack"), item.size,
                          reader.Little());
            break;
        }
    }
    lua_pushlstring(L, out.data(), out.size());
    return 1;
}

// Reads items from the data and pushes their values above the arguments, with results counting
// those still on the stack. Padding is measured from the start of the data, not from the start
// position. pos never passes dataLength, which keeps the subtractions from wrapping round.
int Unpack(lua_State* L) {
    std::size_t formatLength = 0;
    const char* format = CheckStringArg(L, 1, "unpack", formatLength);
    std::size_t dataLength = 0;
    const char* data = CheckStringArg(L, 2, "unpack", dataLength);
    const double start = lua_isnoneornil(L, 3) ? 1.0 : CheckNumberArg(L, 3, "unpack");
    // Written as a negated comparison so that NaN fails too. A start of dataLength + 1 is allowed
    // and leaves nothing to read, which suits a loop that passes back the returned position.
    if (!(start >= 1.0) || start > static_cast<double>(dataLength) + 1.0) {
        throw ModuleError(ArgError("unpack", 3, "offset out of range"));
    }
    std::size_t pos = static_cast<std::size_t>(start) - 1;
    FormatReader reader(format, formatLength, "struct.unpack");
    int results = 0;
    Item item;
    const auto need = [&](std::size_t bytes) {
        if (bytes > dataLength - pos) throw ModuleError(ArgError("unpack", 2, "data string too short"));
    };
    while (reader.Next(item)) {
        const std::size_t padding = reader.PaddingFor(item, pos);
        need(padding);
        pos += padding;
        // One slot for this item's value and one for the final position.
        if (!lua_checkstack(L, 2)) throw ModuleError("struct.unpack: too many results");
        switch (item.option) {
        // The cases that end in continue move pos themselves and skip the shared step after the
        // switch. 'x' also pushes nothing, so it must not raise results.
        case 'x': need(1); pos += 1; continue;
        case 'f': need(sizeof(float)); lua_pushnumber(L, ReadFloat(data + pos, reader.Little())); break;
        case 'd': need(sizeof(double)); lua_pushnumber(L, ReadDouble(data + pos, reader.Little())); break;
        case 's': {
            const void* end = std::memchr(data + pos, '\0', dataLength - pos);
            if (end == nullptr) throw ModuleError(ArgError("unpack", 2, "unfinished string in data"));
            const std::size_t length = static_cast<const char*>(end) - (data + pos);
            lua_pushlstring(L, data + pos, length);
            // The extra 1 steps over the terminating zero, which is not part of the value.
            pos += length + 1;
            ++results;
            continue;
        }
        case 'c': {
            std::size_t length = item.size;
            if (item.hasCount && length == 0) {
                // Without results, the top of the stack would be one of the call's own arguments.
                // For the format 'bc0' and the bytes 3, a, b, c, 'b' pushes 3, 'c0' replaces it
                // with "abc", and the call returns "abc" and 5.
                if (results == 0 || lua_type(L, -1) != LUA_TNUMBER) {
                    throw ModuleError("struct.unpack: format 'c0' needs a previous size");
                }
                const double previous = lua_tonumber(L, -1);
                // Checked as a double, because converting NaN, a negative or a huge value to
                // size_t would be undefined. need then compares the length with what is left after
                // pos.
                if (!(previous >= 0.0) || previous > static_cast<double>(dataLength)) {
                    throw ModuleError(ArgError("unpack", 2, "data string too short"));
                }
                length = static_cast<std::size_t>(previous);
                lua_pop(L, 1);
                --results;
            }
            need(length);
            lua_pushlstring(L, data + pos, length);
            pos += length;
            ++results;
            continue;
        }
        default:
            need(item.size);
            lua_pushnumber(L, IntegerBitsToNumber(ReadInteger(data + pos, item.size, reader.Little()), item.size,
                                                  item.isSigned));
            break;
        }
        pos += item.size;
        ++results;
    }
    // pos counts from zero, so adding 1 gives the Lua position of the next unread byte.
    lua_pushnumber(L, static_cast<double>(pos + 1));
    return results + 1;
}

// Adds up sizes and padding as Pack would from offset 0, so '!4bi' gives 1 + 3 + 4 = 8.
int Size(lua_State* L) {
    std::size_t formatLength = 0;
    const char* format = CheckStringArg(L, 1, "size", formatLength);
    FormatReader reader(format, formatLength, "struct.size");
    std::size_t total = 0;
    Item item;
    while (reader.Next(item)) {
        if (item.option == 's' || (item.option == 'c' && item.hasCount && item.size == 0)) {
            throw ModuleError("struct.size: options 's' and 'c0' have no fixed size");
        }
        total += reader.PaddingFor(item, total) + item.size;
    }
    lua_pushnumber(L, static_cast<double>(total));
    return 1;
}

const luaL_Reg kStructFunctions[] = {
    {"pack", ModuleGuard<Pack>},
    {"unpack", ModuleGuard<Unpack>},
    {"size", ModuleGuard<Size>},
    {nullptr, nullptr},
};

} // namespace
} // namespace LuaInterface::Modules

extern "C" int luaopen_struct(lua_State* L) {
    // In Lua 5.1 this fills the global table "struct" and leaves it on the stack, where it becomes
    // the result of require.
    luaL_register(L, "struct", LuaInterface::Modules::kStructFunctions);
    return 1;
}
