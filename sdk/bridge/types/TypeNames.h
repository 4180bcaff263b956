#pragma once
// Printed names of the types the bridge describes, as the platform SDK's own
// run time prints them: "System.Int32", "System.String",
// "System.Collections.Generic.List`1[System.String]", a record or
// enumeration by its namespace and name ("Quillon.BrennSDK.Services.UserInfo").
// They appear in the bridge's error texts.

#include "kiln/base/JsonSchema.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Quillon::BrennSDK::Services {
template <class T0, class T1>
class Try;
} // namespace Quillon::BrennSDK::Services

namespace Wendal::Cross::Api {

// "Ns::Inner::Name" -> "Ns.Inner.Name".
std::string DottedName(std::string_view cppName);

template <class T>
struct TypeNameOf {
    static std::string Get() { return DottedName(System::Json::detail::RawTypeName<T>()); }
};

#define KILN_BRIDGE_TYPE_NAME(Type, Name)                      \
    template <>                                                \
    struct TypeNameOf<Type> {                                  \
        static std::string Get() { return Name; }              \
    }

KILN_BRIDGE_TYPE_NAME(int32_t, "System.Int32");
KILN_BRIDGE_TYPE_NAME(int64_t, "System.Int64");
KILN_BRIDGE_TYPE_NAME(float, "System.Single");
KILN_BRIDGE_TYPE_NAME(double, "System.Double");
KILN_BRIDGE_TYPE_NAME(bool, "System.Boolean");
KILN_BRIDGE_TYPE_NAME(char16_t, "System.Char");
KILN_BRIDGE_TYPE_NAME(uint8_t, "System.Byte");
KILN_BRIDGE_TYPE_NAME(std::string, "System.String");
KILN_BRIDGE_TYPE_NAME(nlohmann::ordered_json, "System.Object");

#undef KILN_BRIDGE_TYPE_NAME

// Null is what a reference type holds anyway, so an optional prints as its value.
template <class T>
struct TypeNameOf<std::optional<T>> {
    static std::string Get() { return TypeNameOf<T>::Get(); }
};

template <class T>
struct TypeNameOf<std::vector<T>> {
    static std::string Get() { return "System.Collections.Generic.List`1[" + TypeNameOf<T>::Get() + "]"; }
};

template <class T, class Compare, class Allocator>
struct TypeNameOf<std::map<std::string, T, Compare, Allocator>> {
    static std::string Get() {
        return "System.Collections.Generic.Dictionary`2[System.String," + TypeNameOf<T>::Get() + "]";
    }
};

template <class T0, class T1>
struct TypeNameOf<Quillon::BrennSDK::Services::Try<T0, T1>> {
    static std::string Get() {
        return "Quillon.BrennSDK.Services.Try`2[" + TypeNameOf<T0>::Get() + "," + TypeNameOf<T1>::Get() + "]";
    }
};

} // namespace Wendal::Cross::Api
