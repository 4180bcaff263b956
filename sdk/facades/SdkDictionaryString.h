#pragma once
// A payload of texts the Lua game fills for the platform, kept in the order
// the names were first added. Facades hand the platform a copy taken at the
// call. Main thread.

#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace Marlo {

class SdkDictionaryString {
public:
    // A null key: System::ArgumentNullException, to the caller.
    void AddField(const std::optional<std::string>& key, std::optional<std::string> val);

    // Null while no field was added. The platform's dictionaries hold no null
    // value: a null text travels as "".
    std::optional<std::map<std::string, std::string>> GetRawData() const;
    // "null" before the first field; else {key:text,...,} in first-added order.
    std::string ToString() const;

private:
    std::optional<std::vector<std::pair<std::string, std::optional<std::string>>>> _rawData;
};

} // namespace Marlo
