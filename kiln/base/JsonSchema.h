#pragma once
// Record declarations for the JSON mapper. A record is described once, next
// to its struct, by declaring System::Json::Schema<T> for it:
//
//   template <> struct System::Json::Schema<RemoteVersion> {
//       static constexpr const char* Name = "RemoteVersion";              // optional
//       static constexpr auto NullPolicy = System::Json::NullPolicy::Fail; // optional, KeepDefault if absent
//       static auto Fields() {
//           return std::tuple{Field("app_ver", &RemoteVersion::app_ver),
//                             Field("cfg_ver", &RemoteVersion::cfg_ver, FieldOption::NumberFromString)};
//       }
//   };
//
// or, shorter, KILN_JSON_SCHEMA(RemoteVersion, KeepDefault, Field(...), ...).
// Both must appear at global scope (or inside namespace System::Json), since
// Schema<T> for a type must be declared in a namespace enclosing System::Json.
// JSON member order when writing is the order of Fields().

#include <concepts>
#include <cstdint>
#include <string_view>
#include <tuple>
#include <type_traits>

namespace System::Json {

// What reading does with a member whose JSON value is null (for fields that
// are not nullable themselves; std::optional and raw JSON take null as value).
enum class NullPolicy {
    KeepDefault, // leave the field as the record initialised it
    Fail,        // FormatException naming the member
};

enum class FieldOption : uint8_t {
    None = 0,
    // Numeric and bool fields also accept their value written as a JSON
    // string ("12", "1.5", "true"). Writing still emits a native number.
    NumberFromString = 1,
};

template <class Record, class Member>
struct FieldDef {
    std::string_view Name;
    Member Record::*Pointer;
    FieldOption Options = FieldOption::None;
};

template <class Record, class Member>
constexpr FieldDef<Record, Member> Field(std::string_view name, Member Record::*pointer,
                                         FieldOption options = FieldOption::None) {
    return FieldDef<Record, Member>{name, pointer, options};
}

// Left undefined: only types given a Schema<T> of their own are records.
template <class T>
struct Schema;

template <class T>
concept HasSchema = requires { Schema<T>::Fields(); };

namespace detail {

template <class T>
constexpr std::string_view RawTypeName() {
    // "... [with T = ns::Name; ...]" on GCC and Clang.
    std::string_view pretty = __PRETTY_FUNCTION__;
    auto start = pretty.find("T = ");
    if (start == std::string_view::npos) return "record";
    start += 4;
    auto end = pretty.find_first_of(";]", start);
    return pretty.substr(start, end - start);
}

constexpr std::string_view ShortTypeName(std::string_view full) {
    if (full.find('<') != std::string_view::npos) return full;
    auto colon = full.rfind("::");
    return colon == std::string_view::npos ? full : full.substr(colon + 2);
}

} // namespace detail

// Name used at the start of error paths ("RemoteVersion.cfg_ver").
template <HasSchema T>
constexpr std::string_view RecordName() {
    if constexpr (requires { Schema<T>::Name; }) {
        return std::string_view(Schema<T>::Name);
    } else {
        return detail::ShortTypeName(detail::RawTypeName<T>());
    }
}

template <HasSchema T>
constexpr NullPolicy RecordNullPolicy() {
    if constexpr (requires { Schema<T>::NullPolicy; }) {
        static_assert(std::same_as<std::remove_cv_t<decltype(Schema<T>::NullPolicy)>, NullPolicy>,
                      "Schema<T>::NullPolicy must be a System::Json::NullPolicy");
        return Schema<T>::NullPolicy;
    } else {
        return NullPolicy::KeepDefault;
    }
}

} // namespace System::Json

#define KILN_JSON_SCHEMA(Type, Policy, ...)                                                \
    template <>                                                                            \
    struct System::Json::Schema<Type> {                                                    \
        [[maybe_unused]] static constexpr const char* Name = #Type;                        \
        static constexpr auto NullPolicy = ::System::Json::NullPolicy::Policy;             \
        static auto Fields() {                                                             \
            using ::System::Json::Field;                                                   \
            using ::System::Json::FieldOption;                                             \
            return std::tuple{__VA_ARGS__};                                                \
        }                                                                                  \
    }
