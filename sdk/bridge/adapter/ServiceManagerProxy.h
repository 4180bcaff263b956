#pragma once
// The native service manager (reference -1) seen as an IServiceManager. A
// lookup sends "findDefaultService"(name) or "findService"(name, extra), the
// interface's native service name and the extra as JSON string literals; the
// answer becomes the interface's generated proxy, an absent answer null, an
// error element a NativeEx. An interface without a native name (an internal
// one) is System::KeyNotFoundException "type:{0} not found!" and nothing is
// sent. Any thread.

#include "sdk/bridge/impl/BaseNativeProxy.h"
#include "sdk/bridge/types/TypeOf.h"
#include "sdk/core/IServiceManager.h"
#include "sdk/core/ServiceType.h"

#include <string>
#include <string_view>

namespace Brenn::Services::PresetObject {

class ServiceManagerProxy : public Wendal::Cross::Impl::BaseNativeProxy,
                            public Quillon::BrennSDK::Services::PresetObject::IServiceManager {
public:
    using ServiceQuery = Quillon::BrennSDK::Services::PresetObject::ServiceQuery;
    using ServiceHandle = Quillon::BrennSDK::Services::PresetObject::ServiceHandle;

    static constexpr const char* FindDefaultService = "findDefaultService";
    static constexpr const char* FindService = "findService";

    // With the enumeration value's name.
    ServiceHandle GetServiceByImplType(const ServiceQuery& query,
                                       Quillon::BrennSDK::Services::Types::ImplType extra) override;
    ServiceHandle GetServiceByName(const ServiceQuery& query, std::string_view extra) override;
    ServiceHandle GetDefaultService(const ServiceQuery& query) override;
    // Not served by the bridge: System::NotImplementedException.
    ServiceHandle GetServiceByTypes(const ServiceQuery& query, Quillon::BrennSDK::Services::Types::ServiceType sType,
                                    Quillon::BrennSDK::Services::Types::ImplType iType);

    // The native service name of the interface asked for.
    static std::string Type2ApiName(const ServiceQuery& query);

private:
    ServiceHandle Find(const ServiceQuery& query, const std::string& method, const std::string& apiName,
                       const std::string* extra);
};

} // namespace Brenn::Services::PresetObject

template <>
struct Wendal::Cross::Api::TypeTraits<std::shared_ptr<Brenn::Services::PresetObject::ServiceManagerProxy>> {
    static TypeDescriptor::Parts Describe();
};
