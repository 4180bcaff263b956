#pragma once
// The bridge's single-instance component base: the SDK core's own
// (sdk/core/tools/MonoSingleton.h), with the same rules, under the bridge's
// namespace. The pump lives on "MonoSingleton<RunOnMainThread>".

#include "sdk/core/tools/MonoSingleton.h"

namespace Wendal::Platform {

template <class T>
using MonoSingleton = Quillon::BrennSDK::Native::Server::Svimpl::Net::MonoSingleton<T>;

} // namespace Wendal::Platform
