#pragma once
// What the proxy-type storage keeps for one interface: the proxy class (for a
// generic interface the proxy class's generic definition), a factory of new
// instances and the map from native method names to operation names.

#include "sdk/bridge/types/Boxed.h"

#include <functional>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <utility>

namespace Wendal::Cross::Export {

using Api::Boxed;
using Api::Type;

// Native method name -> program operation name.
using MethodAliasDict = std::map<std::string, std::string, std::less<>>;

class ProxyTypeData {
public:
    using GetterFunction = std::function<Boxed(std::span<const Type> typeArguments)>;

    ProxyTypeData(GetterFunction getter, Type interfaceType, Type classType)
        : Getter(std::move(getter)), InterfaceType(interfaceType), ClassType(classType) {}
    ProxyTypeData(GetterFunction getter, Type interfaceType, Type classType,
                  std::shared_ptr<const MethodAliasDict> methodAliasDict)
        : Getter(std::move(getter)), InterfaceType(interfaceType), ClassType(classType),
          MethodAliasDict(std::move(methodAliasDict)) {}

    GetterFunction Getter;
    Type InterfaceType;
    Type ClassType;
    std::shared_ptr<const Export::MethodAliasDict> MethodAliasDict; // may be absent
};

} // namespace Wendal::Cross::Export
