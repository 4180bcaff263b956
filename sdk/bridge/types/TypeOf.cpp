/*
 * Defines the parts of the bridge's type descriptions that need no template: turning C++ names
 * into dotted ones, the descriptions of char16_t and std::exception_ptr, and the lookup of native
 * method names. Each Describe() fills a TypeDescriptor::Parts, from which TypeOf<T>() builds one
 * lasting descriptor. The stored lambdas do the work later, each time a value crosses to or from
 * JSON.
 */
#include "sdk/bridge/types/TypeOf.h"

#include "kiln/base/Utf.h"
#include "sdk/core/NativeEx.h"

namespace Wendal::Cross::Api {

// A leading "::" adds no dot, so "::A::B" gives "A.B". A single ':' is copied as it stands.
std::string DottedName(std::string_view cppName) {
    std::string dotted;
    dotted.reserve(cppName.size());
    for (size_t i = 0; i < cppName.size(); ++i) {
        if (cppName[i] == ':' && i + 1 < cppName.size() && cppName[i + 1] == ':') {
            if (!dotted.empty()) dotted += '.';
            // Steps over the second colon of the pair; the loop's own increment passes the first.
            ++i;
        } else {
            dotted += cppName[i];
        }
    }
    return dotted;
}

TypeDescriptor::Parts TypeTraits<char16_t>::Describe() {
    TypeDescriptor::Parts parts;
    parts.Name = TypeNameOf<char16_t>::Get();
    parts.TypeFlags = TypeDescriptor::ValueType;
    parts.ToJson = [](const Boxed& value) -> nlohmann::ordered_json {
        return System::Text::Utf16ToUtf8(std::u16string(1, value.As<char16_t>()));
    };
    parts.FromJson = [](const nlohmann::ordered_json& json) {
        if (!json.is_string()) throw System::FormatException("System.Char: expected a one-character string");
        std::u16string text = System::Text::Utf8ToUtf16(json.get_ref<const std::string&>());
        // The count is in UTF-16 units, so an empty string fails, and so does a character beyond
        // U+FFFF, which takes two units.
        if (text.size() != 1) throw System::FormatException("System.Char: expected a one-character string");
        return Boxed::Of<char16_t>(text[0]);
    };
    parts.DefaultValue = [] { return Boxed::Of<char16_t>(u'\0'); };
    return parts;
}

TypeDescriptor::Parts TypeTraits<std::exception_ptr>::Describe() {
    TypeDescriptor::Parts parts;
    parts.Name = "System.Exception";
    parts.ToJson = [](const Boxed& value) -> nlohmann::ordered_json {
        std::exception_ptr error = value.As<std::exception_ptr>();
        if (!error) return nullptr;
        // Tried first, because the general path below would keep only the message and lose the
        // codes and trace id.
        if (const Brenn::Base::NativeEx* nativeEx = Brenn::Base::AsNativeEx(error)) {
            Brenn::Base::NativeExData data;
            data.Code = nativeEx->Code;
            data.Message = nativeEx->Message;
            data.SubCode = nativeEx->SubCode;
            data.SubMessage = nativeEx->SubMsg;
            data.TraceId = nativeEx->TraceId;
            return System::Json::ToJson(data);
        }
        nlohmann::ordered_json json = nlohmann::ordered_json::object();
        // An exception_ptr can't be read directly, so it is thrown again and caught here.
        // Something not derived from std::exception has no text to give and gets a null message.
        try {
            std::rethrow_exception(error);
        } catch (const std::exception& e) {
            json["message"] = e.what();
        } catch (...) {
            json["message"] = nullptr;
        }
        return json;
    };
    parts.FromJson = [](const nlohmann::ordered_json& json) {
        if (json.is_null()) return Boxed::Of<std::exception_ptr>(nullptr);
        // Any JSON but null comes back as a NativeEx, so an exception written as a bare message
        // does not regain its first type.
        return Boxed::Of<std::exception_ptr>(std::make_exception_ptr(
            Brenn::Base::NativeEx(System::Json::FromJson<Brenn::Base::NativeExData>(json))));
    };
    return parts;
}

namespace Detail {

// Pairs run native alias first, operation name second. An interface without a contract gives an
// empty list, and operations without method data are left out.
std::vector<std::pair<std::string, std::string>> ContractAliases(std::string_view interfaceName) {
    std::vector<std::pair<std::string, std::string>> aliases;
    const auto* contract = Quillon::BrennSDK::Services::PresetObject::FindServiceContract(interfaceName);
    if (contract == nullptr) return aliases;
    for (const auto& operation : contract->Operations) {
        if (operation.Method) aliases.emplace_back(std::string(operation.Method->Alias), std::string(operation.Operation));
    }
    return aliases;
}

} // namespace Detail

} // namespace Wendal::Cross::Api
