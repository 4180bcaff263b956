#pragma once
// .NET composite formatting: Format("{0} has {1,5:N0} gold", name, gold).
//
// Items are "{index[,alignment][:format]}"; "{{" and "}}" write braces.
// Alignment pads with spaces to that many UTF-16 units (negative: left
// aligned). Numbers take the numeric formats of NumberFormat.h, bools print
// "True"/"False", strings print as they are; other formats are ignored for
// non-numbers, as .NET ignores them for types that are not IFormattable.
// A bad composite (unknown index, unclosed brace, stray '}') throws
// System::FormatException naming the position.
//
// Other types: provide `std::string FormatValue(const T&, std::string_view format)`
// in T's namespace (found by argument-dependent lookup), or give T a
// `ToString(std::string_view format)` or `ToString()` member. An empty
// std::optional, nullptr and a null const char* print nothing, like null in .NET.
// Enums without a FormatValue print as their underlying number.

#include "kiln/base/DateTimeFormat.h"
#include "kiln/base/NumberFormat.h"
#include "kiln/base/Utf.h"

#include <array>
#include <concepts>
#include <cstdint>
#include <cstring>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>

namespace System {

namespace Detail {

template <class T>
concept HasFormatValue = requires(const T& v, std::string_view f) {
    { FormatValue(v, f) } -> std::convertible_to<std::string>;
};
template <class T>
concept HasToStringWithFormat = requires(const T& v, std::string_view f) {
    { v.ToString(f) } -> std::convertible_to<std::string>;
};
template <class T>
concept HasToString = requires(const T& v) {
    { v.ToString() } -> std::convertible_to<std::string>;
};

template <class T>
struct IsOptional : std::false_type {};
template <class T>
struct IsOptional<std::optional<T>> : std::true_type {};

template <class T>
concept CharacterType = std::same_as<T, char> || std::same_as<T, char8_t> || std::same_as<T, char16_t> ||
                        std::same_as<T, char32_t> || std::same_as<T, wchar_t>;

} // namespace Detail

// One argument of a composite format, type-erased. It refers to the value it
// was made from, which must outlive it (arguments live for the Format call).
class FormatArg {
public:
    using Writer = std::string (*)(const void* value, std::string_view format);

    FormatArg() = default; // null: prints nothing

    template <class T>
    static FormatArg From(const T& value);

    static FormatArg Null() { return FormatArg(); }
    static FormatArg Signed(int64_t value, uint64_t bits) {
        FormatArg a(Kind::Signed);
        a.m_Signed = value;
        a.m_Bits = bits;
        return a;
    }
    static FormatArg Unsigned(uint64_t value) {
        FormatArg a(Kind::Unsigned);
        a.m_Bits = value;
        return a;
    }
    static FormatArg Double(double value) {
        FormatArg a(Kind::Double);
        a.m_Double = value;
        return a;
    }
    static FormatArg Float(float value) {
        FormatArg a(Kind::Float);
        a.m_Double = value;
        return a;
    }
    static FormatArg Bool(bool value) {
        FormatArg a(Kind::Bool);
        a.m_Bits = value ? 1 : 0;
        return a;
    }
    static FormatArg String(std::string_view text) {
        FormatArg a(Kind::String);
        a.m_Text = text;
        return a;
    }
    static FormatArg Custom(const void* value, Writer writer) {
        FormatArg a(Kind::Custom);
        a.m_Object = value;
        a.m_Writer = writer;
        return a;
    }

    // The argument's text under a format string ("" for none).
    std::string ToText(std::string_view format) const;

private:
    enum class Kind : uint8_t { Null, Signed, Unsigned, Double, Float, Bool, String, Custom };
    explicit FormatArg(Kind kind) : m_Kind(kind) {}

    Kind m_Kind = Kind::Null;
    int64_t m_Signed = 0;
    uint64_t m_Bits = 0; // unsigned value, two's complement of signed ones, bool
    double m_Double = 0;
    std::string_view m_Text;
    const void* m_Object = nullptr;
    Writer m_Writer = nullptr;
};

template <class T>
FormatArg FormatArg::From(const T& value) {
    if constexpr (std::is_same_v<T, FormatArg>) {
        return value;
    } else if constexpr (std::is_same_v<T, std::nullptr_t>) {
        return Null();
    } else if constexpr (std::is_same_v<T, bool>) {
        return Bool(value);
    } else if constexpr (std::is_same_v<T, char>) {
        return String(std::string_view(&value, 1));
    } else if constexpr (Detail::CharacterType<T>) {
        return Custom(&value, [](const void* v, std::string_view) {
            std::string out;
            Text::AppendUtf8(out, static_cast<char32_t>(*static_cast<const T*>(v)));
            return out;
        });
    } else if constexpr (std::is_integral_v<T>) {
        const uint64_t bits = static_cast<std::make_unsigned_t<T>>(value);
        if constexpr (std::is_signed_v<T>) return Signed(value, bits);
        else return Unsigned(bits);
    } else if constexpr (std::is_same_v<T, float>) {
        return Float(value);
    } else if constexpr (std::is_floating_point_v<T>) {
        return Double(static_cast<double>(value));
    } else if constexpr (std::is_array_v<T> && std::is_same_v<std::remove_cv_t<std::remove_extent_t<T>>, char>) {
        return String(std::string_view(value, strnlen(value, std::extent_v<T>)));
    } else if constexpr (std::is_same_v<T, const char*> || std::is_same_v<T, char*>) {
        return value == nullptr ? Null() : String(std::string_view(value));
    } else if constexpr (std::is_convertible_v<const T&, std::string_view>) {
        return String(std::string_view(value));
    } else if constexpr (Detail::IsOptional<T>::value) {
        return value.has_value() ? From(*value) : Null();
    } else if constexpr (Detail::HasFormatValue<T>) {
        return Custom(&value, [](const void* v, std::string_view f) -> std::string {
            return FormatValue(*static_cast<const T*>(v), f);
        });
    } else if constexpr (Detail::HasToStringWithFormat<T>) {
        return Custom(&value, [](const void* v, std::string_view f) -> std::string {
            return static_cast<const T*>(v)->ToString(f);
        });
    } else if constexpr (Detail::HasToString<T>) {
        return Custom(&value, [](const void* v, std::string_view) -> std::string {
            return static_cast<const T*>(v)->ToString();
        });
    } else if constexpr (std::is_enum_v<T>) {
        return From(static_cast<std::underlying_type_t<T>>(value));
    } else {
        static_assert(sizeof(T) == 0,
                      "System::Format: no way to format this type; add FormatValue(const T&, std::string_view) "
                      "or a ToString() member");
    }
}

// Formats with type-erased arguments (for callers whose arguments are only
// known at run time, such as a scripting layer).
std::string FormatList(std::string_view composite, std::span<const FormatArg> args);

template <class... Args>
std::string Format(std::string_view composite, const Args&... args) {
    const std::array<FormatArg, sizeof...(Args)> list{FormatArg::From(args)...};
    return FormatList(composite, std::span<const FormatArg>(list.data(), list.size()));
}

} // namespace System
