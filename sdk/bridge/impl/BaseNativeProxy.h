#pragma once
// Base of every proxy of a native object (the generated service and async
// proxies, the service manager proxy, the native callables). A proxy is made
// by decoding the reference the native side sent, then given its context.
//
// Its destructor stands for the finalizer: when the proxy has a context with
// a remote platform it queues the native object's release ("unref", run on
// the main thread); from any thread, never throwing.

#include "sdk/bridge/api/ICrossContext.h"
#include "sdk/bridge/api/IRemoteProxy.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace Wendal::Cross::Impl {

class BaseNativeProxy : public Api::IRemoteProxy {
public:
    BaseNativeProxy() = default;
    BaseNativeProxy(const BaseNativeProxy&) = delete;
    BaseNativeProxy& operator=(const BaseNativeProxy&) = delete;
    ~BaseNativeProxy() override;

    void SetCrossContext(std::shared_ptr<Api::ICrossContext> context) override { _crossContext = std::move(context); }
    const std::shared_ptr<Api::ICrossContext>& CrossContext() const noexcept { return _crossContext; }

    // Fills Ref and Kind from the native side's reference. A reference
    // without an integral "__ref" is refused (System::FormatException naming
    // `typeName`): it would make a proxy of native object 0 and later release it.
    static void ReadReference(BaseNativeProxy& proxy, const nlohmann::ordered_json& json, std::string_view typeName);

    // The JSON members "__ref" (0 until read) and "__type" (kept, never read).
    int64_t Ref = 0;
    std::optional<std::string> Kind;

private:
    std::shared_ptr<Api::ICrossContext> _crossContext;
};

} // namespace Wendal::Cross::Impl
