/*
 * Keeps named texts in insertion order and gives them out as a map copy or as readable text.
 */
#include "sdk/facades/SdkDictionaryString.h"

#include "sdk/facades/SdkDictionaryText.h"

namespace Marlo {

void SdkDictionaryString::AddField(const std::optional<std::string>& key, std::optional<std::string> val) {
    DictionaryText::Set(_rawData, key, std::move(val), "SdkDictionaryString");
}

std::optional<std::map<std::string, std::string>> SdkDictionaryString::GetRawData() const {
    if (!_rawData) return std::nullopt;
    std::map<std::string, std::string> copy;
    // The map sorts by name, so insertion order survives only in ToString: adding b=1, then a null
    // a, prints {b:1,a:null,} but yields a before b here.
    for (const auto& [key, value] : *_rawData) copy[key] = value.value_or("");
    return copy;
}

std::string SdkDictionaryString::ToString() const {
    return DictionaryText::Write(_rawData, [](const std::optional<std::string>& value) { return value.value_or("null"); });
}

} // namespace Marlo
