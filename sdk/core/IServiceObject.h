#pragma once
// The root of every service, listener and internal interface. Each derives
// from it virtually, so one object serving several interfaces (the gateway
// service is also its own internal interface) is one IServiceObject, and a
// service found under one interface is reached under another by cast.

namespace Quillon::BrennSDK::Services {

class IServiceObject {
public:
    virtual ~IServiceObject() = default;

protected:
    IServiceObject() = default;
    IServiceObject(const IServiceObject&) = default;
    IServiceObject& operator=(const IServiceObject&) = default;
};

} // namespace Quillon::BrennSDK::Services
