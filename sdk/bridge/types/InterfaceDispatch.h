#pragma once
// The dispatch tables of the contract's interfaces, generated from the
// contract table: per interface its operations (by their own names, with
// their parameter and result types) and, for the listeners, an
// implementation whose every call goes to an erased receiver (what the
// native side holds in place of a program listener).

#include "sdk/bridge/types/TypeDescriptor.h"

#include <memory>
#include <typeindex>
#include <vector>

namespace Wendal::Cross::Api {

struct InterfaceDispatch {
    std::vector<MethodInfo> (*Methods)() = nullptr;
    Boxed (*Implement)(std::shared_ptr<IErasedReceiver> receiver) = nullptr; // listeners only
};

// Null for a type the table does not declare (generated).
const InterfaceDispatch* FindInterfaceDispatch(std::type_index interfaceType);

} // namespace Wendal::Cross::Api
