/*
 * Keeps named JSON values in insertion order through DictionaryText, and gives them out as a
 * copied payload or as readable text.
 */
#include "sdk/facades/SdkDictionaryData.h"

#include "sdk/facades/SdkDictionaryText.h"

namespace Marlo {

void SdkDictionaryData::AddField(const std::optional<std::string>& key, nlohmann::ordered_json val) {
    DictionaryText::Set(_rawData, key, std::move(val), "SdkDictionaryData");
}

void SdkDictionaryData::AddIntField(const std::optional<std::string>& key, int32_t val) {
    DictionaryText::Set(_rawData, key, nlohmann::ordered_json(val), "SdkDictionaryData");
}

std::optional<Quillon::BrennSDK::Native::Server::Svimpl::Tools::EventPayload> SdkDictionaryData::GetRawData() const {
    // Null here means AddField and AddIntField have not yet stored anything.
    if (!_rawData) return std::nullopt;
    Quillon::BrennSDK::Native::Server::Svimpl::Tools::EventPayload copy;
    for (const auto& [key, value] : *_rawData) copy[key] = value;
    return copy;
}

std::string SdkDictionaryData::ToString() const { return DictionaryText::Write(_rawData, &ValueText); }

std::string SdkDictionaryData::ValueText(const nlohmann::ordered_json& value) {
    if (value.is_null()) return "null";
    // Strings are taken out directly because dump would add quotes and escapes.
    if (value.is_string()) return value.get<std::string>();
    // Spelled with a capital, where dump would write true or false.
    if (value.is_boolean()) return value.get<bool>() ? "True" : "False";
    return value.dump();
}

} // namespace Marlo
