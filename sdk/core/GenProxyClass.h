#pragma once
// Registration mark of a generated proxy class: the service interface it
// implements (ApiType) and the proxy type itself (ImplType). The bridge reads
// it when it maps native method names to operations.

#include <typeindex>

namespace Brenn::Base::ExportHelper {

struct GenProxyClass {
    // `isGenericType` is accepted for the generator's sake and not stored.
    GenProxyClass(std::type_index iType, std::type_index cType, bool /*isGenericType*/)
        : ApiType(iType), ImplType(cType) {}

    std::type_index ApiType;
    std::type_index ImplType;
};

} // namespace Brenn::Base::ExportHelper
