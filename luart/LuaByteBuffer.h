#pragma once
// A byte buffer handed to Lua as a string of exactly Length bytes taken from
// the start of Data (never more than the array holds).

#include <cstddef>
#include <cstdint>
#include <vector>

namespace LuaInterface {

struct LuaByteBuffer {
    std::vector<uint8_t> Data;
    size_t Length = 0;

    LuaByteBuffer() = default;
    explicit LuaByteBuffer(std::vector<uint8_t> data) : Data(std::move(data)), Length(Data.size()) {}
    LuaByteBuffer(std::vector<uint8_t> data, size_t length) : Data(std::move(data)), Length(length) {}

    // The bytes a push sends: Length clipped to the array.
    size_t PushLength() const noexcept { return Length < Data.size() ? Length : Data.size(); }
};

} // namespace LuaInterface
