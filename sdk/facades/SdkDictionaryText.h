#pragma once
// The text form both payload dictionaries share, and their keyed insert.

#include "kiln/base/Exceptions.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace Marlo::DictionaryText {

// "null" for no entries list; else "{" + key ":" text "," per entry + "}".
template <class V, class ValueText>
std::string Write(const std::optional<std::vector<std::pair<std::string, V>>>& entries, ValueText&& valueText) {
    if (!entries) return "null";
    std::string text = "{";
    for (const auto& [key, value] : *entries) {
        text += key;
        text += ':';
        text += valueText(value);
        text += ',';
    }
    text += '}';
    return text;
}

template <class V>
void Set(std::optional<std::vector<std::pair<std::string, V>>>& entries, const std::optional<std::string>& key,
         V value, const char* owner) {
    if (!key) throw System::ArgumentNullException(std::string(owner) + ".AddField, key is null");
    if (!entries) entries.emplace();
    for (auto& entry : *entries) {
        if (entry.first == *key) {
            entry.second = std::move(value);
            return;
        }
    }
    entries->emplace_back(*key, std::move(value));
}

} // namespace Marlo::DictionaryText
