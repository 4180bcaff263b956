#pragma once
// Text of the native bridge's generated files, from the same table as the
// interfaces: one proxy class per service (GenClass_<IName>, every operation
// one call of the native invocation handler under its native method name),
// the dispatch tables of the services and listeners, the list of proxy
// classes (ServiceMap's source) and the native side's service skeletons.

#include "sdk/contractgen/ContractTable.h"
#include "sdk/contractgen/TypeMap.h"

#include <string>

namespace Sdk::ContractGen {

// Paths relative to the output folder, as the build includes them.
std::string ProxyHeaderPath(const Interface& iface);
std::string ProxySourcePath(const Interface& iface);
inline constexpr const char* InterfaceMethodsPath = "sdk/bridge/gen/InterfaceMethods.h";
inline constexpr const char* InterfaceDispatchPath = "sdk/bridge/gen/InterfaceDispatch.cpp";
inline constexpr const char* ServiceMapPath = "sdk/bridge/gen/ServiceMap.cpp";
inline constexpr const char* NativeSkeletonsPath = "sdk/bridge/simulated/gen/NativeSkeletons.cpp";

// Whether the bridge carries the interface: services get proxies, services
// and listeners dispatch tables; internal interfaces are never bridged.
bool IsBridged(const Interface& iface);

std::string WriteProxyHeader(const ContractTable& table, const TypeMap& types, const Interface& service);
std::string WriteProxySource(const ContractTable& table, const TypeMap& types, const Interface& service);
std::string WriteInterfaceMethods(const ContractTable& table);
std::string WriteInterfaceDispatch(const ContractTable& table, const TypeMap& types);
std::string WriteServiceMap(const ContractTable& table);
std::string WriteNativeSkeletons(const ContractTable& table);

} // namespace Sdk::ContractGen
