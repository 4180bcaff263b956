/*
 * Hands the catalogue two pairs of a text name and a factory; the names are plain literals, so
 * renaming a class does not change them.
 */
#include "sdk/core/builtin/BuiltinServices.h"

#include "sdk/core/builtin/DeviceServiceImpl.h"
#include "sdk/core/builtin/PackageServiceImpl.h"
#include "sdk/core/registry/ServiceCatalogue.h"

namespace Quillon::BrennSDK::Native::Server::Svimpl::Core {

void BuiltinServices::Bind() {
    Svmgr::ServiceCatalogue::Bind("DeviceServiceImpl", Svmgr::FactoryOf<DeviceServiceImpl>());
    Svmgr::ServiceCatalogue::Bind("PackageServiceImpl", Svmgr::FactoryOf<PackageServiceImpl>());
}

} // namespace Quillon::BrennSDK::Native::Server::Svimpl::Core
