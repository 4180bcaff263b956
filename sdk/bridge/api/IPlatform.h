#pragma once
// One side of the bridge: calls by reference id, method name and argument
// strings, answered by the pair (result, error); releases by reference id.
// Either element of the answer and any argument may be null.

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace Wendal::Cross::Api {

using ArgStrings = std::vector<std::optional<std::string>>;
// (result, error): a non-null error, an empty one too, is a failure.
using InvokeResult = std::pair<std::optional<std::string>, std::optional<std::string>>;

class IPlatform {
public:
    virtual ~IPlatform() = default;

    virtual InvokeResult Invoke(int64_t objRef, const std::string& funcName, const ArgStrings& argStrings) = 0;
    virtual void UnRef(int64_t objRef) = 0;
};

} // namespace Wendal::Cross::Api
