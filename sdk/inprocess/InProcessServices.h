#pragma once
// Binds the in-process service classes in the service catalogue, so the
// registry's table can create them from a "config" asset (the SDK core binds
// its built-ins itself), and puts the telemetry's main-loop step in place.
// The executables call it at start, on the main thread; binding again
// replaces the earlier bindings.

namespace Quillon::BrennSDK::Native::Server::Svimpl {

class InProcessServices {
public:
    static void Bind();
};

} // namespace Quillon::BrennSDK::Native::Server::Svimpl
