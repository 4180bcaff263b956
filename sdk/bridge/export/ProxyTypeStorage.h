#pragma once
// The context's proxy-type storage. Filled by BaseSettings before the first
// call crosses the bridge and only read afterwards, so it takes no lock.

#include "sdk/bridge/api/IAttachCrossContext.h"
#include "sdk/bridge/export/IProxyTypeStorage.h"

#include <memory>
#include <unordered_map>

namespace Wendal::Cross::Export {

class ProxyTypeStorage : public IProxyTypeStorage,
                         public Api::IAttachCrossContext,
                         public std::enable_shared_from_this<ProxyTypeStorage> {
public:
    void Put(Type iType, Type cType, std::shared_ptr<const MethodAliasDict> methodAliasDict) override;
    std::shared_ptr<const ProxyTypeData> GetProxyTypeData(Type type) const override;

    // A new instance of the interface's proxy class (a generic interface's
    // factory gets the type's arguments); an interface without an entry is
    // System::KeyNotFoundException. Native proxies are made by JSON decoding,
    // not here.
    Boxed Get(Type type) const;
    template <class TI>
    TI Get() const {
        return Get(Api::TypeOf<TI>()).template As<TI>();
    }
    template <class TI>
    void Get(TI& out) const {
        out = Get<TI>();
    }

    std::function<void()> OnProvide(const std::shared_ptr<Api::ICrossContext>& context) override;

private:
    std::unordered_map<Type, std::shared_ptr<const ProxyTypeData>> _dict;
};

} // namespace Wendal::Cross::Export
