#pragma once
// A proxy of a native object: it is given its bridge context once made.

#include <memory>

namespace Wendal::Cross::Api {

class ICrossContext;

class IRemoteProxy {
public:
    virtual ~IRemoteProxy() = default;

    virtual void SetCrossContext(std::shared_ptr<ICrossContext> context) = 0;
};

} // namespace Wendal::Cross::Api
