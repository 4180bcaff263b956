#pragma once
// JSON reading and writing of records declared with System::Json::Schema.
//
// Reading is lenient the way the server's readers are: unknown members are
// ignored, missing members keep the record's defaults, null follows the
// record's NullPolicy. It is strict about types: a member of the wrong JSON
// type, a float into an integer field or an integer out of the field's range
// throws System::FormatException naming the path ("RemoteVersion.cfg_ver:
// expected number, got string"). Strings are not turned into numbers unless
// the field opts in with FieldOption::NumberFromString.
//
// Writing emits members in field order; Serialize is compact (no spaces) or
// indented by IndentSpaces.

#include "kiln/base/JsonConverter.h"
#include "kiln/base/JsonSchema.h"

#include "kiln/base/Exceptions.h"

#include <optional>
#include <string>
#include <string_view>

namespace System::Json {

// Deeper text is rejected before it is parsed.
constexpr int MaxNestingDepth = 512;
constexpr int IndentSpaces = 2;

// A parse failure of JSON text. Its message quotes the bytes last read; the
// position alone tells where without repeating received text (secrets).
class JsonParseException : public FormatException {
public:
    JsonParseException(std::string message, size_t bytePosition)
        : FormatException(std::move(message)), m_BytePosition(bytePosition) {}
    // The byte (counted from 1) at which the parse failed.
    size_t BytePosition() const noexcept { return m_BytePosition; }

private:
    size_t m_BytePosition;
};

// Untyped parse. Malformed text, invalid UTF-8 or too deep nesting throw
// JsonParseException with the byte position.
ordered_json ParseValue(std::string_view text);
std::optional<ordered_json> TryParseValue(std::string_view text, std::string* error = nullptr);

// Throws FormatException for strings that are not valid UTF-8.
std::string SerializeValue(const ordered_json& value, bool indented = false);

namespace detail {
template <class T>
std::string RootName() {
    if constexpr (HasSchema<T>) {
        return std::string(RecordName<T>());
    } else {
        return "$";
    }
}
} // namespace detail

// Reads onto an existing value; on error the target is left untouched.
template <Convertible T>
void Populate(const ordered_json& json, T& target) {
    ReadContext context(detail::RootName<T>());
    T result = target;
    Converter<T>::Read(json, result, context);
    target = std::move(result);
}

template <Convertible T>
T FromJson(const ordered_json& json) {
    T result{};
    ReadContext context(detail::RootName<T>());
    Converter<T>::Read(json, result, context);
    return result;
}

template <Convertible T>
ordered_json ToJson(const T& value) {
    return Converter<T>::Write(value);
}

template <Convertible T>
T Parse(std::string_view text) {
    return FromJson<T>(ParseValue(text));
}

template <Convertible T>
std::optional<T> TryParse(std::string_view text, std::string* error = nullptr) {
    try {
        return FromJson<T>(ParseValue(text));
    } catch (const FormatException& e) {
        if (error != nullptr) *error = e.Message();
        return std::nullopt;
    }
}

template <Convertible T>
std::string Serialize(const T& value, bool indented = false) {
    return SerializeValue(ToJson(value), indented);
}

} // namespace System::Json
