#pragma once
// Service lookup, served in process (the registry) or through the native
// bridge (the service manager proxy).
//
// C++ has no virtual templates, so the typed GetService<T> calls go through
// three type-erased slots, in the contract's order. A service interface
// derives virtually from IServiceObject and names itself with a static
// member, as the generated interfaces do:
//
//   class IAccountService : public virtual IServiceObject {
//   public:
//       static constexpr const char* InterfaceName = "IAccountService";
//       ...
//   };
//
// The manager finds the service kind whose name prefixed with "I" equals the
// interface name and the implementation by name, both ignoring case; a
// missing `extra` means the default implementation. It answers with a
// ServiceHandle of exactly that interface type, which a manager holding
// IServiceObjects makes with the query's Cast.

#include "kiln/base/Exceptions.h"
#include "sdk/core/IServiceObject.h"
#include "sdk/core/ImplType.h"

#include <concepts>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <typeinfo>
#include <utility>

namespace Quillon::BrennSDK::Services::PresetObject {

template <class T>
concept ServiceInterface = std::derived_from<T, IServiceObject> && requires {
    { T::InterfaceName } -> std::convertible_to<std::string_view>;
};

// A service object as a manager hands it out, typed by its interface.
class ServiceHandle {
public:
    ServiceHandle() = default;

    template <class T>
    static ServiceHandle Of(std::shared_ptr<T> service) {
        ServiceHandle handle;
        handle.m_Type = std::type_index(typeid(T));
        handle.m_Pointer = std::move(service);
        return handle;
    }

    bool IsEmpty() const { return m_Pointer == nullptr; }
    std::type_index Type() const { return m_Type; }

    // Null when empty. A service of another interface type is a manager
    // fault: System::InvalidOperationException naming both types.
    template <class T>
    std::shared_ptr<T> As() const {
        if (!m_Pointer) return nullptr;
        if (m_Type != std::type_index(typeid(T))) {
            throw System::InvalidOperationException(std::string("IServiceManager.GetService, asked for ") +
                                                    typeid(T).name() + " but got " + m_Type.name());
        }
        return std::static_pointer_cast<T>(m_Pointer);
    }

private:
    std::shared_ptr<void> m_Pointer;
    std::type_index m_Type = std::type_index(typeid(void));
};

// What is asked for: the interface's name, its C++ type and the cast from a
// service object to it.
struct ServiceQuery {
    using CastFunction = ServiceHandle (*)(const std::shared_ptr<IServiceObject>& service);

    std::string_view InterfaceName;
    std::type_index Type;
    // An empty handle for null; System::InvalidOperationException naming the
    // interface when the object does not serve it.
    CastFunction Cast;

    template <ServiceInterface T>
    static ServiceQuery Of() {
        return ServiceQuery{std::string_view(T::InterfaceName), std::type_index(typeid(T)), &CastTo<T>};
    }

private:
    template <ServiceInterface T>
    static ServiceHandle CastTo(const std::shared_ptr<IServiceObject>& service) {
        if (!service) return {};
        std::shared_ptr<T> typed = std::dynamic_pointer_cast<T>(service);
        if (!typed) {
            throw System::InvalidOperationException(std::string("IServiceManager.GetService, the service found is not an ") +
                                                    T::InterfaceName);
        }
        return ServiceHandle::Of<T>(std::move(typed));
    }
};

class IServiceManager {
public:
    virtual ~IServiceManager() = default;

    // 1. GetService<T>(ImplType extra)
    virtual ServiceHandle GetServiceByImplType(const ServiceQuery& query, Types::ImplType extra) = 0;
    // 2. GetService<T>(string extra)
    virtual ServiceHandle GetServiceByName(const ServiceQuery& query, std::string_view extra) = 0;
    // 3. GetService<T>()
    virtual ServiceHandle GetDefaultService(const ServiceQuery& query) = 0;

    template <ServiceInterface T>
    std::shared_ptr<T> GetService(Types::ImplType extra) {
        return GetServiceByImplType(ServiceQuery::Of<T>(), extra).template As<T>();
    }
    template <ServiceInterface T>
    std::shared_ptr<T> GetService(std::string_view extra) {
        return GetServiceByName(ServiceQuery::Of<T>(), extra).template As<T>();
    }
    template <ServiceInterface T>
    std::shared_ptr<T> GetService() {
        return GetDefaultService(ServiceQuery::Of<T>()).template As<T>();
    }
};

} // namespace Quillon::BrennSDK::Services::PresetObject
