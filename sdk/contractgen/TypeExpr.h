#pragma once
// A type as the contract table writes it: a name with optional generic
// arguments and an optional array mark ("Dictionary<string,object>",
// "string[]", "Action<Func<DownloadProgress>>").

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Sdk::ContractGen {

struct TypeExpr {
    std::string Name;
    std::vector<TypeExpr> Args;
    bool IsArray = false;

    // Back in the table's notation, spaces dropped ("Dictionary<string,object>").
    std::string ToString() const;
};

// Nullopt when the text is not a well-formed type.
std::optional<TypeExpr> ParseTypeExpr(std::string_view text);

} // namespace Sdk::ContractGen
