#pragma once
// Wraps a program callback for the native side. A callback without arguments
// is registered under IEngineAction, one of 1 to 4 arguments under its closed
// wrapper class; `call` runs the callback (on the main thread, from the
// pump), a null one failing as any null delegate does.

#include "kiln/base/Delegate.h"
#include "sdk/bridge/adapter/preset/IEngineAction.h"

#include <utility>

namespace Brenn::Adapter::Preset {

template <class... T>
class EngineAction : public IEngineAction<T...> {
public:
    explicit EngineAction(System::Action<T...> action) : _action(std::move(action)) {}

    void call(const T&... t) override { _action(t...); }

private:
    System::Action<T...> _action;
};

} // namespace Brenn::Adapter::Preset
