// The "pack" module: the classic Lua 5.1 lpack letters, registered in the string
// table as string.pack / string.unpack and, under the names that do not clash
// with Lua 5.3's string.pack, string.bpack / string.bunpack (same functions).
//
//   string.bpack(fmt, ...)        -> string
//   string.bunpack(s, fmt [, i])  -> next position, values...   (i is 1-based)
//
// Letters (a decimal count after a letter repeats it; on unpack 'A'n reads one
// string of n bytes): '<' little, '>' big, '=' native byte order (default
// native); 'z' zero-terminated string; 'p' / 'P' / 'a' string preceded by its
// length as unsigned char / unsigned short / size_t; 'A' string as is; 'f' float;
// 'd' double; 'n' Lua number (double); 'c' char; 'b' unsigned char; 'h' / 'H'
// short / unsigned short; 'i' / 'I' int / unsigned int (4 bytes); 'l' / 'L' long
// / unsigned long (8 bytes); ' ' and ',' ignored.
// As in lpack, unpacking stops quietly where the data runs out (it never reads
// past the string); the returned position says how far it got.

#include "luart/modules/LuaModules.h"

#include "luart/modules/ByteCodec.h"
#include "luart/modules/ModuleGuard.h"

#include <cctype>
#include <cstddef>
#include <cstring>
#include <limits>
#include <string>

namespace LuaInterface::Modules {
namespace {

constexpr std::size_t kMaxRepeat = 1u << 24;

struct NumberLetter {
    std::size_t size = 0;
    bool isSigned = false;
    bool isFloat = false;
};

bool NumberLetterOf(char letter, NumberLetter& out) {
    switch (letter) {
    case 'f': out = {sizeof(float), true, true}; return true;
    case 'd':
    case 'n': out = {sizeof(double), true, true}; return true;
    case 'c': out = {sizeof(char), true, false}; return true;
    case 'b': out = {sizeof(unsigned char), false, false}; return true;
    case 'h': out = {sizeof(short), true, false}; return true;
    case 'H': out = {sizeof(unsigned short), false, false}; return true;
    case 'i': out = {sizeof(int), true, false}; return true;
    case 'I': out = {sizeof(unsigned int), false, false}; return true;
    case 'l': out = {sizeof(long), true, false}; return true;
    case 'L': out = {sizeof(unsigned long), false, false}; return true;
    default: return false;
    }
}

// Byte width of the length in front of a 'p', 'P' or 'a' string; 0 otherwise.
std::size_t LengthPrefixOf(char letter) {
    switch (letter) {
    case 'p': return sizeof(unsigned char);
    case 'P': return sizeof(unsigned short);
    case 'a': return sizeof(std::size_t);
    default: return 0;
    }
}

bool IsEndianLetter(char letter) { return letter == '<' || letter == '>' || letter == '='; }

bool LittleFor(char letter) { return letter == '=' ? kNativeLittle : letter == '<'; }

[[noreturn]] void BadLetter(const char* function, char letter) {
    throw ModuleError(std::string(function) + ": bad code '" + std::string(1, letter) + "' in format");
}

// Reads the letter at format[i] and its optional count.
struct Step {
    char letter = 0;
    std::size_t count = 1;
    bool hasCount = false;
};

Step ReadStep(const char* format, std::size_t length, std::size_t& i, const char* function) {
    Step step;
    step.letter = format[i++];
    if (i < length && std::isdigit(static_cast<unsigned char>(format[i]))) {
        step.hasCount = true;
        step.count = 0;
        while (i < length && std::isdigit(static_cast<unsigned char>(format[i]))) {
            step.count = step.count * 10 + static_cast<std::size_t>(format[i++] - '0');
            if (step.count > kMaxRepeat) throw ModuleError(std::string(function) + ": count in format too large");
        }
    }
    return step;
}

int BPack(lua_State* L) {
    std::size_t formatLength = 0;
    const char* format = CheckStringArg(L, 1, "bpack", formatLength);
    bool little = kNativeLittle;
    std::string out;
    int arg = 2;
    for (std::size_t i = 0; i < formatLength;) {
        const Step step = ReadStep(format, formatLength, i, "bpack");
        const char letter = step.letter;
        if (letter == ' ' || letter == ',') continue;
        if (IsEndianLetter(letter)) {
            little = LittleFor(letter);
            continue;
        }
        NumberLetter number;
        const bool isNumber = NumberLetterOf(letter, number);
        const std::size_t prefix = LengthPrefixOf(letter);
        if (!isNumber && prefix == 0 && letter != 'A' && letter != 'z') BadLetter("bpack", letter);
        for (std::size_t n = 0; n < step.count; ++n, ++arg) {
            if (isNumber) {
                const double value = CheckNumberArg(L, arg, "bpack");
                if (letter == 'f') AppendFloat(out, value, little);
                else if (number.isFloat) AppendDouble(out, value, little);
                else AppendInteger(out, NumberToBits(value, "bpack"), number.size, little);
                continue;
            }
            std::size_t length = 0;
            const char* text = CheckStringArg(L, arg, "bpack", length);
            if (prefix != 0) {
                const uint64_t limit = prefix >= sizeof(uint64_t) ? std::numeric_limits<uint64_t>::max()
                                                                  : (uint64_t{1} << (8 * prefix)) - 1;
                if (length > limit) throw ModuleError(ArgError("bpack", arg, "string too long for its length prefix"));
                AppendInteger(out, length, prefix, little);
            }
            out.append(text, length);
            if (letter == 'z') out.push_back('\0');
        }
    }
    lua_pushlstring(L, out.data(), out.size());
    return 1;
}

int BUnpack(lua_State* L) {
    std::size_t dataLength = 0;
    const char* data = CheckStringArg(L, 1, "bunpack", dataLength);
    std::size_t formatLength = 0;
    const char* format = CheckStringArg(L, 2, "bunpack", formatLength);
    const double start = lua_isnoneornil(L, 3) ? 1.0 : CheckNumberArg(L, 3, "bunpack");
    if (!(start >= 1.0)) throw ModuleError(ArgError("bunpack", 3, "offset out of range"));
    std::size_t pos = start > static_cast<double>(dataLength) ? dataLength : static_cast<std::size_t>(start) - 1;
    bool little = kNativeLittle;
    lua_pushnil(L);  // replaced by the next position
    int results = 0;
    const auto remaining = [&]() { return dataLength - pos; };
    const auto room = [&]() {
        if (!lua_checkstack(L, 2)) throw ModuleError("bunpack: too many results");
    };
    bool done = false;
    for (std::size_t i = 0; i < formatLength && !done;) {
        const Step step = ReadStep(format, formatLength, i, "bunpack");
        const char letter = step.letter;
        if (letter == ' ' || letter == ',') continue;
        if (IsEndianLetter(letter)) {
            little = LittleFor(letter);
            continue;
        }
        if (letter == 'A') {
            const std::size_t length = step.count;
            if (length > remaining()) break;
            room();
            lua_pushlstring(L, data + pos, length);
            pos += length;
            ++results;
            continue;
        }
        NumberLetter number;
        const bool isNumber = NumberLetterOf(letter, number);
        const std::size_t prefix = LengthPrefixOf(letter);
        if (!isNumber && prefix == 0 && letter != 'z') BadLetter("bunpack", letter);
        for (std::size_t n = 0; n < step.count; ++n) {
            room();
            if (isNumber) {
                if (number.size > remaining()) { done = true; break; }
                if (letter == 'f') lua_pushnumber(L, ReadFloat(data + pos, little));
                else if (number.isFloat) lua_pushnumber(L, ReadDouble(data + pos, little));
                else lua_pushnumber(L, IntegerBitsToNumber(ReadInteger(data + pos, number.size, little), number.size,
                                                           number.isSigned));
                pos += number.size;
            } else if (letter == 'z') {
                if (remaining() == 0) { done = true; break; }
                const void* end = std::memchr(data + pos, '\0', remaining());
                const std::size_t length =
                    end == nullptr ? remaining() : static_cast<std::size_t>(static_cast<const char*>(end) - (data + pos));
                lua_pushlstring(L, data + pos, length);
                pos += end == nullptr ? length : length + 1;
            } else {
                if (prefix > remaining()) { done = true; break; }
                const uint64_t length = ReadInteger(data + pos, prefix, little);
                if (length > remaining() - prefix) { done = true; break; }
                lua_pushlstring(L, data + pos + prefix, static_cast<std::size_t>(length));
                pos += prefix + static_cast<std::size_t>(length);
            }
            ++results;
        }
    }
    lua_pushnumber(L, static_cast<double>(pos + 1));
    lua_replace(L, -results - 2);
    return results + 1;
}

const luaL_Reg kPackFunctions[] = {
    {"bpack", ModuleGuard<BPack>},
    {"bunpack", ModuleGuard<BUnpack>},
    {nullptr, nullptr},
};

} // namespace
} // namespace LuaInterface::Modules

extern "C" int luaopen_pack(lua_State* L) {
    luaL_register(L, LUA_STRLIBNAME, LuaInterface::Modules::kPackFunctions);
    // The classic names share the very same function objects.
    lua_getfield(L, -1, "bpack");
    lua_setfield(L, -2, "pack");
    lua_getfield(L, -1, "bunpack");
    lua_setfield(L, -2, "unpack");
    return 1;
}
