#pragma once
// Configuration modules of the in-process SDK (the groups of the "config"
// asset's "modules").

#include "sdk/core/AsciiText.h"

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>

namespace Quillon::BrennSDK::Services::Types {

enum class ModuleType {
    Builtin = 0,
    Login = 1,
    Pay = 2,
    Network = 3,
    Monitor = 4,
    Toolkit = 5,
    Ad = 6,
    Customer = 7,
    Share = 8,
    Other = 9,
};

class ModuleTypeName {
public:
    // Indexed by value.
    static constexpr std::array<std::string_view, 10> Names = {
        "Builtin", "Login", "Pay", "Network", "Monitor", "Toolkit", "Ad", "Customer", "Share", "Other",
    };

    // The enumerator's name; "" for a value outside the enumeration.
    static constexpr std::string_view GetName(ModuleType type) {
        auto index = static_cast<size_t>(type);
        return index < Names.size() ? Names[index] : std::string_view();
    }
    // Case-insensitive enumerator name; nullopt when none matches.
    static constexpr std::optional<ModuleType> Parse(std::string_view name) {
        for (size_t i = 0; i < Names.size(); ++i) {
            if (Detail::EqualsIgnoreAsciiCase(Names[i], name)) return static_cast<ModuleType>(i);
        }
        return std::nullopt;
    }
};

} // namespace Quillon::BrennSDK::Services::Types
