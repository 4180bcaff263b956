#pragma once
// One loaded, ready ad of a group's pool.

#include <string>

namespace BrennSDK::Runtime::Core::Native::Server::Svimpl::Ad {

struct RealAdRef {
    std::string placement; // the placement id it was loaded for
    std::string refStr;    // the ad manager's reference
    std::string platform;  // the placement's platform
};

} // namespace BrennSDK::Runtime::Core::Native::Server::Svimpl::Ad
