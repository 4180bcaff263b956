#pragma once
// SdkService<T>: a facade's holder of the platform services that serve T,
// one per provider name. The default provider ("" or none) is found through
// the process's service manager (ServiceManagerSource) and kept once found;
// a lookup that gave nothing is asked again on the next access. Main thread.

#include "sdk/core/IServiceManager.h"
#include "sdk/core/ServiceManagerSource.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace Marlo {

template <Quillon::BrennSDK::Services::PresetObject::ServiceInterface T>
class SdkService {
public:
    static constexpr const char* EMPTY = "";

    // The default provider's service, or null.
    std::shared_ptr<T> Service() {
        if (!m_Service) m_Service = (*this)[std::optional<std::string>(EMPTY)];
        return m_Service;
    }

    // The service of that provider (null or "" for the default one), or null.
    std::shared_ptr<T> operator[](const std::optional<std::string>& provider) {
        const std::string name = provider.value_or(EMPTY);
        auto found = ProviderToService().find(name);
        if (found != ProviderToService().end() && found->second) return found->second;
        std::shared_ptr<T> service = GetService(name);
        ProviderToService()[name] = service;
        return service;
    }

    // Straight from the service manager, outside any cache; its exceptions
    // reach the caller. No manager installed: null.
    static std::shared_ptr<T> GetService(const std::optional<std::string>& provider) {
        const std::shared_ptr<Quillon::BrennSDK::Services::PresetObject::IServiceManager> manager =
            Quillon::BrennSDK::Services::PresetObject::ServiceManagerSource::Get();
        if (!provider || provider->empty()) return manager->template GetService<T>();
        return manager->template GetService<T>(std::string_view(*provider));
    }

protected:
    std::unordered_map<std::string, std::shared_ptr<T>>& ProviderToService() { return m_ProviderToService; }

private:
    std::unordered_map<std::string, std::shared_ptr<T>> m_ProviderToService;
    std::shared_ptr<T> m_Service;
};

} // namespace Marlo

namespace Marlo {

// Provider selection: no DefaultProvider (null or "") gives the holder's
// default service, a name the service of that name. Chosen anew at every call.
template <class T>
std::shared_ptr<T> SelectProvider(SdkService<T>& holder, const std::optional<std::string>& defaultProvider) {
    if (!defaultProvider || defaultProvider->empty()) return holder.Service();
    return holder[defaultProvider];
}

} // namespace Marlo
