#pragma once
// Binds the SDK core's own service classes, DeviceServiceImpl and
// PackageServiceImpl, in the service catalogue. ServiceManager does it
// before it builds; binding again changes nothing.

namespace Quillon::BrennSDK::Native::Server::Svimpl::Core {

class BuiltinServices {
public:
    static void Bind();
};

} // namespace Quillon::BrennSDK::Native::Server::Svimpl::Core
