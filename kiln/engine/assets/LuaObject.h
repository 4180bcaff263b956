#pragma once
// LuaObject: one Lua chunk or proto file as bytes, read by the Lua host from
// the Lua bundles. The bytes may be scrambled and gzipped; the host undoes
// that, this type only carries them.

#include "kiln/engine/Object.h"

#include <cstdint>
#include <vector>

namespace KilnEngine {

class LuaObject : public Object {
public:
    static constexpr const char* AssetTypeName = "LuaObject";

    LuaObject() = default;
    explicit LuaObject(std::vector<uint8_t> bytes) : m_Bytes(std::move(bytes)) {}

    const std::vector<uint8_t>& bytes() const noexcept { return m_Bytes; }
    void set_bytes(std::vector<uint8_t> value) { m_Bytes = std::move(value); }

    std::string GetTypeName() const override { return "KilnEngine.LuaObject"; }

private:
    std::vector<uint8_t> m_Bytes;
};

} // namespace KilnEngine
