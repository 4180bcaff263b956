#pragma once
// The user centre's login type ids: a channel id for channel sign-ins and a
// social id for social sign-ins, by implementation kind.

#include "sdk/core/ImplType.h"

#include <string>

namespace Quillon::BrennSDK::Services::Types {

class TypeId {
public:
    // "" when the kind has no channel id.
    static std::string Channel(ImplType type);
    // "" when the kind has no social id.
    static std::string Social(ImplType type);
};

} // namespace Quillon::BrennSDK::Services::Types
