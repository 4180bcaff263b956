#pragma once
// The facade classes the registry can make, by C++ type: each with its full
// name and its constructor without arguments.

#include "sdk/facades/ISdkService.h"

#include <functional>
#include <memory>
#include <string>
#include <typeindex>
#include <unordered_map>

namespace Marlo {

struct FacadeEntry {
    std::string FullName;
    std::function<std::shared_ptr<ISdkService>()> Make;
};

class FacadeCatalogue {
public:
    static const std::unordered_map<std::type_index, FacadeEntry>& Entries();
    // Null for an unknown type.
    static const FacadeEntry* Find(std::type_index type);
};

} // namespace Marlo
