#pragma once
// The bridge context: the parts every proxy and converter reaches. Set while
// the context is built, read by any thread afterwards.

#include <memory>

namespace Wendal::Cross::Export {
class IProxyTypeStorage;
} // namespace Wendal::Cross::Export

namespace Wendal::Cross::Api {

class IConverter;
class ILocalPlatform;
class IReferenceManager;
class IRemotePlatform;

class ICrossContext {
public:
    virtual ~ICrossContext() = default;

    virtual void SetReferenceManager(std::shared_ptr<IReferenceManager> value) = 0;
    virtual std::shared_ptr<IReferenceManager> ReferenceManager() const = 0;
    virtual void SetRemotePlatform(std::shared_ptr<IRemotePlatform> value) = 0;
    virtual std::shared_ptr<IRemotePlatform> RemotePlatform() const = 0;
    virtual void SetConverter(std::shared_ptr<IConverter> value) = 0;
    virtual std::shared_ptr<IConverter> Converter() const = 0;
    virtual void SetLocalPlatform(std::shared_ptr<ILocalPlatform> value) = 0;
    virtual std::shared_ptr<ILocalPlatform> LocalPlatform() const = 0;
    virtual void SetStorage(std::shared_ptr<Export::IProxyTypeStorage> value) = 0;
    virtual std::shared_ptr<Export::IProxyTypeStorage> Storage() const = 0;
};

} // namespace Wendal::Cross::Api
