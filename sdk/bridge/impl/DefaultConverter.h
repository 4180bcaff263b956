#pragma once
// The bridge's converter: values to bridge strings by their declared type,
// and back. Two ordered tables (type -> conversion) decide first; built-in
// entries for int, float, double, bool, char (and string, from native) come
// first, the SDK adapter appends its own behind them. Without an entry:
// callables and interfaces are registered and sent as reference objects,
// everything else travels as JSON; from native, interfaces become proxies
// of the class the proxy-type storage names.
//
// The tables are filled before the first call crosses the bridge and only
// read afterwards. Failures to read received text name the type and where
// the text failed, never the text itself (it may carry secrets); the two
// proxy failures quote it, as it is a reference object.

#include "sdk/bridge/api/IAttachCrossContext.h"
#include "sdk/bridge/api/IConverter.h"
#include "sdk/bridge/api/IReferenceManager.h"
#include "sdk/bridge/export/IProxyTypeStorage.h"

#include <memory>

namespace Wendal::Cross::Impl {

using Api::Boxed;
using Api::Type;

class DefaultConverter : public Api::IConverter,
                         public Api::IAttachCrossContext,
                         public std::enable_shared_from_this<DefaultConverter> {
public:
    DefaultConverter();

    void SetTypeConvert(const std::optional<Api::FromNativeConvertDic>& fromRemoteConvertDic,
                        const std::optional<Api::ToNativeConvertDic>& toRemoteConvertDic) override;
    Boxed StringToValue(Type type, const std::optional<std::string>& retStr) override;
    std::string ValueToString(Type type, const Boxed& value) override;
    Boxed GetRemotePresetObject(Type type) override;

    std::function<void()> OnProvide(const std::shared_ptr<Api::ICrossContext>& context) override;

    // Set when the context completes its wiring.
    std::shared_ptr<Api::IReferenceManager> ReferenceManager;
    std::shared_ptr<Export::IProxyTypeStorage> ProxyTypeStorage;
    // Weak: the context owns the converter.
    std::weak_ptr<Api::ICrossContext> CrossContext;

private:
    // The proxy made from `json` for the interface `type`, its context set.
    Boxed MakeProxy(Type type, Type proxyClass, const std::string& text);
    std::string RegisterReference(Type registeredAs, const Boxed& value);

    Api::ToNativeConvertDic _toNativeForceTransformerDict;
    Api::FromNativeConvertDic _fromNativeForceTransformerDict;
};

// Reads received text as JSON of `type`; failures are System::FormatException
// naming the type and the byte or member where the text failed.
nlohmann::ordered_json ParseReceived(std::string_view text, Type type);
Boxed DecodeReceived(std::string_view text, Type type);

} // namespace Wendal::Cross::Impl
