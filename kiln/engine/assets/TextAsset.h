#pragma once
// TextAsset: a text or binary file carried as an asset (".txt", ".json",
// ".bytes", preload lists, audio configuration). `bytes` are the stored bytes
// unchanged; `text` is them read as UTF-8 without a leading byte order mark.

#include "kiln/engine/Object.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace KilnEngine {

class TextAsset : public Object {
public:
    static constexpr const char* AssetTypeName = "TextAsset";

    TextAsset() = default;
    explicit TextAsset(std::string_view text) : m_Bytes(text.begin(), text.end()) {}
    explicit TextAsset(std::vector<uint8_t> bytes) : m_Bytes(std::move(bytes)) {}

    std::string text() const {
        std::string_view view(reinterpret_cast<const char*>(m_Bytes.data()), m_Bytes.size());
        if (view.starts_with("\xEF\xBB\xBF")) view.remove_prefix(3);
        return std::string(view);
    }
    const std::vector<uint8_t>& bytes() const noexcept { return m_Bytes; }
    int64_t dataSize() const noexcept { return static_cast<int64_t>(m_Bytes.size()); }

    std::string ToString() const override { return text(); }
    std::string GetTypeName() const override { return "KilnEngine.TextAsset"; }

private:
    std::vector<uint8_t> m_Bytes;
};

} // namespace KilnEngine
