#pragma once
// CustomSdk::SdkServiceClass: one entry of the locator's registration table:
// a service class with its full name, every interface it implements
// (ISdkService included), its tags, and how to make it. The locator makes
// only classes of this table, so a script naming any other class gets
// nothing.

#include "client/sdk/ISdkService.h"
#include "client/sdk/PlatformAttribute.h"
#include "client/sdk/ProviderAttribute.h"
#include "foundation/reflection/MemberInfo.h"
#include "kiln/engine/RuntimePlatform.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <typeindex>
#include <vector>

namespace CustomSdk {

struct SdkInterfaceInfo {
    std::string fullName; // "CustomSdk.INativeService"
    std::type_index type;
};

struct SdkServiceClass {
    std::string fullName; // "CustomSdk.AndroidNativeService"
    std::type_index type;
    std::vector<SdkInterfaceInfo> interfaces;
    System::Reflection::AttributeList attributes;
    bool isAbstract = false;
    // Null for an abstract class.
    std::function<std::shared_ptr<ISdkService>()> create;

    bool HasPlatformTag(KilnEngine::RuntimePlatform platform) const;
    // The provider tag, if the class has one.
    const std::string* ProviderTag() const;
    bool Implements(std::type_index interfaceType) const;
};

// The entry of a C++ class; abstract classes get no factory.
template <class T>
SdkServiceClass DescribeService(std::string fullName, std::vector<SdkInterfaceInfo> interfaces,
                                System::Reflection::AttributeList attributes) {
    static_assert(std::is_base_of_v<ISdkService, T>, "a service class implements ISdkService");
    SdkServiceClass entry{std::move(fullName), typeid(T), std::move(interfaces), std::move(attributes), false, {}};
    if constexpr (std::is_abstract_v<T>) {
        entry.isAbstract = true;
    } else {
        entry.create = [] { return std::shared_ptr<ISdkService>(std::make_shared<T>()); };
    }
    return entry;
}

inline std::shared_ptr<const System::Attribute> PlatformTag(KilnEngine::RuntimePlatform platform) {
    return std::make_shared<PlatformAttribute>(platform);
}
inline std::shared_ptr<const System::Attribute> ProviderTag(std::string provider) {
    return std::make_shared<ProviderAttribute>(std::move(provider));
}

} // namespace CustomSdk
