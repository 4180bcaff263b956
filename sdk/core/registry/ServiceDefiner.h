#pragma once
// The in-process service table: for each service kind the implementation
// kinds it can be created for and the factory of each. Filled on first use
// from the 17 rows below, each row naming its implementation classes as text
// and binding them through ServiceCatalogue; a class bound later joins the
// table then. The hooks column says whether the registry runs the start-up
// hooks of a row's instances.
//
// Start-up data, read and written on one thread.

#include "sdk/core/ImplType.h"
#include "sdk/core/ServiceType.h"
#include "sdk/core/registry/ServiceInstance.h"

#include <functional>
#include <map>
#include <span>
#include <string_view>

namespace Quillon::BrennSDK::Native::Server::Svmgr {

struct ServiceTableImplementation {
    Services::Types::ImplType Impl;
    std::string_view ClassName;
};

struct ServiceTableRow {
    std::string_view Interface;
    Services::Types::ServiceType Kind;
    std::span<const ServiceTableImplementation> Implementations;
    bool Hooks; // OnServiceLoad and OnServiceStart run for its instances
};

class ServiceDefiner {
public:
    using FactoryMap = std::map<Services::Types::ImplType, ServiceFactory>;
    using DefinerMap = std::map<Services::Types::ServiceType, FactoryMap>;

    // The table in its order.
    static std::span<const ServiceTableRow> Rows();

    // The filled table.
    static const DefinerMap& serviceDefinerMap();
    // A kind's factories; null when the table has none for it.
    static const FactoryMap* GetDefinedServiceTypeMeta(Services::Types::ServiceType kind);
    // Empties the table (it stays empty: rows and later bindings no longer fill it).
    static void CleanServiceTypeMeta();
    // `call` fills a new empty map and returns its kind; a copy replaces the kind's map.
    static void Define(const std::function<Services::Types::ServiceType(FactoryMap&)>& call);

    // Unfilled again: the next use fills from the rows.
    static void ResetForTests();
};

} // namespace Quillon::BrennSDK::Native::Server::Svmgr
