#pragma once
// The adapter's converter entries for callables, both directions.
//
// To native (callbacks without a result, 0 to 4 arguments): the callback is
// wrapped in an EngineAction and registered (no arguments under
// IEngineAction, else under the closed wrapper class); the native side gets
// its reference object and calls it with "call".
// From native (callbacks without a result and callables with one, 0 to 4
// arguments): the reference becomes a ProxyAction or ProxyFunc closed over
// the expected type's arguments, and the program gets its callable.

#include "sdk/bridge/api/IConverter.h"
#include "sdk/bridge/api/ICrossContext.h"
#include "sdk/bridge/api/IReferenceManager.h"

#include <memory>

namespace Brenn::Adapter::Preset {

Wendal::Cross::Api::ToNativeConvertDic CallableToNative(const std::shared_ptr<Wendal::Cross::Api::IReferenceManager>& referenceManager);
// The entries hold the context weakly: it owns the converter that holds them.
Wendal::Cross::Api::FromNativeConvertDic CallableFromNative(const std::weak_ptr<Wendal::Cross::Api::ICrossContext>& context);

} // namespace Brenn::Adapter::Preset
