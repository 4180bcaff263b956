/*
 * Decodes a native reference into a proxy and asks the native side to release it when the proxy is
 * destroyed. ReadReference fills Ref; the destructor hands that same Ref back, but only if a
 * context was attached in between.
 */
#include "sdk/bridge/impl/BaseNativeProxy.h"

#include "kiln/base/Exceptions.h"
#include "sdk/bridge/api/IRemotePlatform.h"

namespace Wendal::Cross::Impl {

BaseNativeProxy::~BaseNativeProxy() {
    // A proxy dropped before it was given a context ends here and releases nothing.
    if (!_crossContext) return;
    try {
        if (std::shared_ptr<Api::IRemotePlatform> platform = _crossContext->RemotePlatform()) platform->UnRef(Ref);
    } catch (...) {
        // A finalizer never throws; the release is lost.
    }
}

void BaseNativeProxy::ReadReference(BaseNativeProxy& proxy, const nlohmann::ordered_json& json,
                                    std::string_view typeName) {
    if (!json.is_object()) {
        throw System::FormatException("[WENDAL.CROSS]" + std::string(typeName) + ": a native reference is a JSON object");
    }
    auto ref = json.find("__ref");
    if (ref == json.end() || !ref->is_number_integer()) {
        throw System::FormatException("[WENDAL.CROSS]" + std::string(typeName) +
                                      ": the native reference has no integral \"__ref\"");
    }
    // Both checks come before this write, so a refused reference leaves the proxy unchanged.
    proxy.Ref = ref->get<int64_t>();
    auto kind = json.find("__type");
    if (kind != json.end() && kind->is_string()) proxy.Kind = kind->get<std::string>();
}

} // namespace Wendal::Cross::Impl
