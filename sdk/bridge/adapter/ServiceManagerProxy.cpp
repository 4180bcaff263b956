/*
 * Answers service lookups by calling the native manager through the invocation handler. A query's
 * type is first mapped to a native name and an interface descriptor; the name goes out as an
 * argument, and the descriptor tells the handler what type the answer has. The public lookups
 * differ only in the native method and in whether an extra is sent, and they meet in Find, which
 * also casts the result for the caller. The mapping table is built on first use and only read
 * after that.
 */
#include "sdk/bridge/adapter/ServiceManagerProxy.h"

#include "kiln/base/Exceptions.h"
#include "sdk/bridge/adapter/GeneratedProxyClasses.h"
#include "sdk/bridge/impl/NativeInvocationHandler.h"
#include "sdk/bridge/types/BridgeTypes.h"
#include "sdk/core/BrennLogger.h"
#include "sdk/core/ImplType.h"
#include "sdk/core/ServiceContract.h"

#include <typeindex>
#include <unordered_map>
#include <utility>

namespace Brenn::Services::PresetObject {

namespace {

using Wendal::Cross::Api::Boxed;
using Wendal::Cross::Api::Type;
using Wendal::Cross::Api::TypeOf;

// What one interface needs for a call: the name sent to native and the descriptor under which the
// answer is decoded.
struct ApiName {
    std::string Name;
    Type Interface;
};

// Every interface that has a native name, built once.
const std::unordered_map<std::type_index, ApiName>& _apiNameMappings() {
    // Initialisation of a local static is thread-safe, so concurrent first lookups build one table
    // and later ones read it without a lock.
    static const std::unordered_map<std::type_index, ApiName> s_Mappings = [] {
        std::unordered_map<std::type_index, ApiName> mappings;
        for (const Brenn::Adapter::GeneratedProxyClass& proxy : Brenn::Adapter::GeneratedProxyClasses()) {
            // The marker's type is the key because a query carries that type and not a bridge
            // descriptor. emplace keeps the first entry if an interface comes twice.
            mappings.emplace(proxy.Marker.ApiType, ApiName{std::string(proxy.NativeAlias), proxy.ApiType});
        }
        return mappings;
    }();
    return s_Mappings;
}

const ApiName& Lookup(const ServiceManagerProxy::ServiceQuery& query) {
    auto found = _apiNameMappings().find(query.Type);
    if (found == _apiNameMappings().end()) {
        // The contract is consulted only for the message: its full name if there is one, otherwise
        // the name the query brought.
        const auto* contract = Quillon::BrennSDK::Services::PresetObject::FindServiceContract(query.InterfaceName);
        std::string name = contract ? std::string(contract->FullName) : std::string(query.InterfaceName);
        throw System::KeyNotFoundException("type:" + name + " not found!");
    }
    return found->second;
}

} // namespace

std::string ServiceManagerProxy::Type2ApiName(const ServiceQuery& query) { return Lookup(query).Name; }

// A null extra means that no second argument is sent. An empty string is still sent, so
// GetServiceByName with "" passes two arguments and GetDefaultService passes one.
ServiceManagerProxy::ServiceHandle ServiceManagerProxy::Find(const ServiceQuery& query, const std::string& method,
                                                             const std::string& apiName, const std::string* extra) {
    Type stringType = TypeOf<std::optional<std::string>>();
    std::vector<std::pair<Type, Boxed>> arguments = {{stringType, Boxed::Of<std::optional<std::string>>(apiName)}};
    if (extra) arguments.emplace_back(stringType, Boxed::Of<std::optional<std::string>>(*extra));
    Boxed service = Wendal::Cross::Impl::NativeInvocationHandler::InvokeTyped(CrossContext(), Ref, method, arguments,
                                                                             Lookup(query).Interface);
    // The requested C++ type is not known here, so the answer is taken as the general service
    // object and the query's own cast makes the handle.
    return query.Cast(service.As<std::shared_ptr<Quillon::BrennSDK::Services::IServiceObject>>());
}

ServiceManagerProxy::ServiceHandle ServiceManagerProxy::GetServiceByImplType(
    const ServiceQuery& query, Quillon::BrennSDK::Services::Types::ImplType extra) {
    return GetServiceByName(query, Quillon::BrennSDK::Services::Types::ImplTypeName::GetName(extra));
}

ServiceManagerProxy::ServiceHandle ServiceManagerProxy::GetServiceByName(const ServiceQuery& query, std::string_view extra) {
    // Resolved before the log line and the call, so an unknown interface throws with nothing
    // logged.
    std::string apiName = Type2ApiName(query);
    std::string extraText(extra);
    Wendal::Cross::Impl::BrennLogger::Log("GetService __ref = " + std::to_string(Ref) + ", apiName = " + apiName +
                                          ", extra = " + extraText);
    return Find(query, FindService, apiName, &extraText);
}

ServiceManagerProxy::ServiceHandle ServiceManagerProxy::GetDefaultService(const ServiceQuery& query) {
    std::string apiName = Type2ApiName(query);
    Wendal::Cross::Impl::BrennLogger::Log("GetService __ref = " + std::to_string(Ref) + ", apiName = " + apiName);
    return Find(query, FindDefaultService, apiName, nullptr);
}

ServiceManagerProxy::ServiceHandle ServiceManagerProxy::GetServiceByTypes(const ServiceQuery&,
                                                                          Quillon::BrennSDK::Services::Types::ServiceType,
                                                                          Quillon::BrennSDK::Services::Types::ImplType) {
    throw System::NotImplementedException("ServiceManagerProxy.GetService(ServiceType, ImplType)");
}

} // namespace Brenn::Services::PresetObject

Wendal::Cross::Api::TypeDescriptor::Parts
Wendal::Cross::Api::TypeTraits<std::shared_ptr<Brenn::Services::PresetObject::ServiceManagerProxy>>::Describe() {
    return Wendal::Cross::Impl::ProxyClassParts<Brenn::Services::PresetObject::ServiceManagerProxy,
                                                Quillon::BrennSDK::Services::PresetObject::IServiceManager>(
        "Brenn.Services.PresetObject.ServiceManagerProxy");
}
