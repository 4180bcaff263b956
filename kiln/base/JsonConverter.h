#pragma once
// Per-type conversion between C++ values and nlohmann::ordered_json.
// Converter<T> has
//   static void Read(const ordered_json& json, T& out, ReadContext& context);
//   static ordered_json Write(const T& value);
//   static constexpr bool AcceptsNull;  // optional: true if null is a value of T
// Other types join the mapper with their own Converter<T> (Read reports bad
// input through context.Fail so the message carries the member path).

#include "kiln/base/JsonSchema.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <concepts>
#include <cstdint>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

namespace System::Json {

using nlohmann::ordered_json;

// Tracks where a read is ("RemoteVersion.servers[2].port") so every error
// names its member, and carries the options of the field being read.
class ReadContext {
public:
    explicit ReadContext(std::string_view root) : m_Path(root) {}

    [[noreturn]] void Fail(std::string_view problem) const;
    // "expected <what>, got <JSON type>".
    [[noreturn]] void FailType(std::string_view expected, const ordered_json& actual) const;

    const std::string& Path() const { return m_Path; }
    bool NumberFromString() const { return m_NumberFromString; }

    // Path segments; Leave() restores the length returned by Enter*().
    size_t EnterMember(std::string_view name);
    size_t EnterIndex(size_t index);
    size_t EnterKey(std::string_view key);
    void Leave(size_t mark) { m_Path.resize(mark); }

    bool SetNumberFromString(bool enabled) { return std::exchange(m_NumberFromString, enabled); }

private:
    std::string m_Path;
    bool m_NumberFromString = false;
};

namespace detail {

// Strict parses of a whole string; false on any junk or overflow.
bool ParseInt64(std::string_view text, int64_t& out);
bool ParseUInt64(std::string_view text, uint64_t& out);
bool ParseFiniteDouble(std::string_view text, double& out);
// Widens a float to the double nearest its shortest text, so 0.1f writes "0.1".
double ShortestFloatAsDouble(float value);

} // namespace detail

template <class T>
struct Converter; // defined per type below, and by users

template <class T>
concept Convertible = requires(const ordered_json& json, T& out, ReadContext& context, const T& value) {
    Converter<T>::Read(json, out, context);
    { Converter<T>::Write(value) } -> std::convertible_to<ordered_json>;
};

template <class T>
constexpr bool AcceptsNull() {
    if constexpr (requires { Converter<T>::AcceptsNull; }) {
        return Converter<T>::AcceptsNull;
    } else {
        return false;
    }
}

template <>
struct Converter<bool> {
    static void Read(const ordered_json& json, bool& out, ReadContext& context) {
        if (json.is_boolean()) {
            out = json.get<bool>();
            return;
        }
        if (json.is_string() && context.NumberFromString()) {
            const auto& text = json.get_ref<const std::string&>();
            if (text == "true" || text == "false") {
                out = text == "true";
                return;
            }
            context.Fail("\"" + text + "\" is not a boolean");
        }
        context.FailType("boolean", json);
    }
    static ordered_json Write(bool value) { return value; }
};

namespace detail {
// Character types are text, not numbers; the mapper leaves them out.
template <class T>
concept CharacterType = std::same_as<T, char> || std::same_as<T, wchar_t> || std::same_as<T, char8_t> ||
                        std::same_as<T, char16_t> || std::same_as<T, char32_t>;
} // namespace detail

template <class T>
    requires(std::integral<T> && !std::same_as<T, bool> && !detail::CharacterType<T>)
struct Converter<T> {
    static void Read(const ordered_json& json, T& out, ReadContext& context) {
        if (json.is_number_unsigned()) {
            Store(json.get<uint64_t>(), out, context);
        } else if (json.is_number_integer()) {
            Store(json.get<int64_t>(), out, context);
        } else if (json.is_number_float()) {
            context.Fail("expected integral number, got " + json.dump());
        } else if (json.is_string() && context.NumberFromString()) {
            const auto& text = json.get_ref<const std::string&>();
            int64_t signedValue = 0;
            uint64_t unsignedValue = 0;
            if (detail::ParseInt64(text, signedValue)) {
                Store(signedValue, out, context);
            } else if (detail::ParseUInt64(text, unsignedValue)) {
                Store(unsignedValue, out, context);
            } else {
                context.Fail("\"" + text + "\" is not an integral number");
            }
        } else {
            context.FailType("number", json);
        }
    }
    static ordered_json Write(T value) { return value; }

private:
    template <class V>
    static void Store(V value, T& out, ReadContext& context) {
        if (!std::in_range<T>(value)) {
            context.Fail(std::to_string(value) + " is out of range [" +
                         std::to_string(std::numeric_limits<T>::min()) + ", " +
                         std::to_string(std::numeric_limits<T>::max()) + "]");
        }
        out = static_cast<T>(value);
    }
};

template <std::floating_point T>
struct Converter<T> {
    static void Read(const ordered_json& json, T& out, ReadContext& context) {
        double value = 0;
        if (json.is_number()) {
            value = json.get<double>();
        } else if (json.is_string() && context.NumberFromString()) {
            const auto& text = json.get_ref<const std::string&>();
            if (!detail::ParseFiniteDouble(text, value)) context.Fail("\"" + text + "\" is not a number");
        } else {
            context.FailType("number", json);
        }
        if (std::isfinite(value) && std::fabs(value) > static_cast<double>(std::numeric_limits<T>::max())) {
            context.Fail(json.dump() + " is out of range");
        }
        out = static_cast<T>(value);
    }
    // Non-finite values are written as null (JSON has no NaN or infinity).
    static ordered_json Write(T value) {
        if constexpr (std::same_as<T, float>) {
            return detail::ShortestFloatAsDouble(value);
        } else {
            return static_cast<double>(value);
        }
    }
};

template <>
struct Converter<std::string> {
    static void Read(const ordered_json& json, std::string& out, ReadContext& context) {
        if (!json.is_string()) context.FailType("string", json);
        out = json.get_ref<const std::string&>();
    }
    static ordered_json Write(const std::string& value) { return value; }
};

// Enums travel as their integer value; any value of the underlying type is
// accepted, since servers add enumerators before clients know them.
template <class T>
    requires std::is_enum_v<T>
struct Converter<T> {
    using Underlying = std::underlying_type_t<T>;
    static void Read(const ordered_json& json, T& out, ReadContext& context) {
        Underlying raw{};
        Converter<Underlying>::Read(json, raw, context);
        out = static_cast<T>(raw);
    }
    static ordered_json Write(T value) { return Converter<Underlying>::Write(static_cast<Underlying>(value)); }
};

// Raw JSON is kept as is, null included.
template <>
struct Converter<ordered_json> {
    static constexpr bool AcceptsNull = true;
    static void Read(const ordered_json& json, ordered_json& out, ReadContext&) { out = json; }
    static ordered_json Write(const ordered_json& value) { return value; }
};

// null reads as nullopt; nullopt writes null.
template <class T>
struct Converter<std::optional<T>> {
    static constexpr bool AcceptsNull = true;
    static void Read(const ordered_json& json, std::optional<T>& out, ReadContext& context) {
        if (json.is_null()) {
            out.reset();
            return;
        }
        T value{};
        Converter<T>::Read(json, value, context);
        out = std::move(value);
    }
    static ordered_json Write(const std::optional<T>& value) {
        return value ? Converter<T>::Write(*value) : ordered_json(nullptr);
    }
};

namespace detail {

// Container elements have no default to fall back to, so a null element is
// a type error unless the element type takes null.
template <class T>
void ReadElement(const ordered_json& json, T& out, ReadContext& context) {
    if (json.is_null() && !AcceptsNull<T>()) context.Fail("null is not allowed here");
    Converter<T>::Read(json, out, context);
}

} // namespace detail

// The whole container is replaced, never appended to.
template <class T, class Allocator>
struct Converter<std::vector<T, Allocator>> {
    static void Read(const ordered_json& json, std::vector<T, Allocator>& out, ReadContext& context) {
        if (!json.is_array()) context.FailType("array", json);
        std::vector<T, Allocator> result;
        result.reserve(json.size());
        size_t index = 0;
        for (const auto& element : json) {
            size_t mark = context.EnterIndex(index++);
            T value{};
            detail::ReadElement(element, value, context);
            result.push_back(std::move(value));
            context.Leave(mark);
        }
        out = std::move(result);
    }
    static ordered_json Write(const std::vector<T, Allocator>& value) {
        ordered_json array = ordered_json::array();
        for (const auto& element : value) array.push_back(Converter<T>::Write(element));
        return array;
    }
};

namespace detail {

template <class Map>
void ReadObjectMap(const ordered_json& json, Map& out, ReadContext& context) {
    using Value = typename Map::mapped_type;
    if (!json.is_object()) context.FailType("object", json);
    Map result;
    for (const auto& [key, element] : json.items()) {
        size_t mark = context.EnterKey(key);
        Value value{};
        ReadElement(element, value, context);
        result.insert_or_assign(key, std::move(value));
        context.Leave(mark);
    }
    out = std::move(result);
}

} // namespace detail

template <class T, class Compare, class Allocator>
struct Converter<std::map<std::string, T, Compare, Allocator>> {
    using Map = std::map<std::string, T, Compare, Allocator>;
    static void Read(const ordered_json& json, Map& out, ReadContext& context) {
        detail::ReadObjectMap(json, out, context);
    }
    static ordered_json Write(const Map& value) {
        ordered_json object = ordered_json::object();
        for (const auto& [key, element] : value) object[key] = Converter<T>::Write(element);
        return object;
    }
};

template <class T, class Hasher, class Equal, class Allocator>
struct Converter<std::unordered_map<std::string, T, Hasher, Equal, Allocator>> {
    using Map = std::unordered_map<std::string, T, Hasher, Equal, Allocator>;
    static void Read(const ordered_json& json, Map& out, ReadContext& context) {
        detail::ReadObjectMap(json, out, context);
    }
    // Keys are written sorted so the same map always gives the same text.
    static ordered_json Write(const Map& value) {
        std::vector<const typename Map::value_type*> entries;
        entries.reserve(value.size());
        for (const auto& entry : value) entries.push_back(&entry);
        std::sort(entries.begin(), entries.end(), [](auto* a, auto* b) { return a->first < b->first; });
        ordered_json object = ordered_json::object();
        for (const auto* entry : entries) object[entry->first] = Converter<T>::Write(entry->second);
        return object;
    }
};

namespace detail {

template <class Record, class Member>
void ReadField(const ordered_json::object_t& object, size_t& hint, const FieldDef<Record, Member>& field,
               Record& out, NullPolicy policy, ReadContext& context) {
    // Text we wrote ourselves has members in field order: try that slot first.
    const ordered_json* value = nullptr;
    auto entries = object.begin(); // ordered_map's own operator[] takes keys
    if (hint < object.size() && entries[hint].first == field.Name) {
        value = &entries[hint].second;
        ++hint;
    } else {
        for (size_t i = 0; i < object.size(); ++i) {
            if (entries[i].first == field.Name) {
                value = &entries[i].second;
                hint = i + 1;
                break;
            }
        }
    }
    if (value == nullptr) return; // missing: keep the default
    size_t mark = context.EnterMember(field.Name);
    if (value->is_null() && !AcceptsNull<Member>()) {
        if (policy == NullPolicy::Fail) context.Fail("null is not allowed");
        context.Leave(mark);
        return;
    }
    bool previous = context.SetNumberFromString(field.Options == FieldOption::NumberFromString);
    Converter<Member>::Read(*value, out.*field.Pointer, context);
    context.SetNumberFromString(previous);
    context.Leave(mark);
}

} // namespace detail

template <HasSchema T>
struct Converter<T> {
    static void Read(const ordered_json& json, T& out, ReadContext& context) {
        if (!json.is_object()) context.FailType("object", json);
        const auto& object = json.get_ref<const ordered_json::object_t&>();
        size_t hint = 0;
        // Nested records read with their own options, not the enclosing field's.
        bool previous = context.SetNumberFromString(false);
        std::apply(
            [&](const auto&... fields) {
                (detail::ReadField(object, hint, fields, out, RecordNullPolicy<T>(), context), ...);
            },
            Schema<T>::Fields());
        context.SetNumberFromString(previous);
    }
    static ordered_json Write(const T& value) {
        ordered_json object = ordered_json::object();
        std::apply(
            [&](const auto&... fields) {
                ((object[std::string(fields.Name)] =
                      Converter<std::remove_cvref_t<decltype(value.*fields.Pointer)>>::Write(value.*fields.Pointer)),
                 ...);
            },
            Schema<T>::Fields());
        return object;
    }
};

} // namespace System::Json
