#pragma once
// Binds the in-process service classes in the service catalogue, so the
// registry's table can create them from a "config" asset (the SDK core binds
// its built-ins itself). The executables call it at start; binding again
// replaces the earlier bindings.

namespace Quillon::BrennSDK::Native::Server::Svimpl {

class InProcessServices {
public:
    static void Bind();
};

} // namespace Quillon::BrennSDK::Native::Server::Svimpl
