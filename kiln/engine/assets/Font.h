#pragma once
// Font: a font file (TrueType/OpenType bytes) carried as an asset. Rendering
// text from it is the UI layer's business; this type only keeps the file.

#include "kiln/engine/Object.h"

#include <cstdint>
#include <string>
#include <vector>

namespace KilnEngine {

class Font : public Object {
public:
    static constexpr const char* AssetTypeName = "Font";

    Font() = default;
    Font(std::string name, std::vector<uint8_t> fileBytes) : Object(std::move(name)), m_Bytes(std::move(fileBytes)) {}

    const std::vector<uint8_t>& fileBytes() const noexcept { return m_Bytes; }

    std::string GetTypeName() const override { return "KilnEngine.Font"; }

private:
    std::vector<uint8_t> m_Bytes;
};

} // namespace KilnEngine
