#pragma once
// ShaderVariantCollection: an asset naming shader variants to compile ahead
// of use. Headless: it keeps its shader and keyword lists, and WarmUp only
// marks it warmed.

#include "kiln/engine/Object.h"

#include <string>
#include <utility>
#include <vector>

namespace KilnEngine {

class ShaderVariantCollection : public Object {
public:
    static constexpr const char* TypeName = "KilnEngine.ShaderVariantCollection";

    struct ShaderVariant {
        std::string shader;
        std::vector<std::string> keywords;
    };

    explicit ShaderVariantCollection(std::string name = {}) { set_name(std::move(name)); }
    std::string GetTypeName() const override { return TypeName; }

    const std::vector<ShaderVariant>& variants() const noexcept { return m_Variants; }
    void Add(ShaderVariant variant) { m_Variants.push_back(std::move(variant)); }
    int variantCount() const noexcept { return static_cast<int>(m_Variants.size()); }
    bool isWarmedUp() const noexcept { return m_WarmedUp; }
    void WarmUp() noexcept { m_WarmedUp = true; }

private:
    std::vector<ShaderVariant> m_Variants;
    bool m_WarmedUp = false;
};

} // namespace KilnEngine
