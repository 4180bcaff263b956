#pragma once
// The program side the native side calls: a call by reference id, method
// name and argument strings reaches the registered object's operation in the
// dispatch table of the type it was registered under (never an operation
// that type does not declare), with every argument converted by its declared
// type before it runs. Runs on the thread that drains native messages (the
// main thread on Android).
//
// Method choice, first that applies:
//   the storage has the type and maps the name: the operation it names;
//   the storage has the type: the operation of that name;
//   a plain callable (registered under the general callable type) and "call":
//     the callable's own operation;
//   otherwise: the operation of that name (how "call" reaches the wrappers).
// A missing operation is System::MissingMethodException "Type: {0},
// Method:{1} expected"; a lookup by name that fails (a null object, an
// ambiguous name) is the same error with the failure nested in it.

#include "sdk/bridge/api/IAttachCrossContext.h"
#include "sdk/bridge/api/IConverter.h"
#include "sdk/bridge/api/ILocalPlatform.h"
#include "sdk/bridge/api/IReferenceManager.h"
#include "sdk/bridge/export/IProxyTypeStorage.h"

#include <memory>

namespace Wendal::Cross::Impl {

class DefaultLocalPlatform : public Api::ILocalPlatform,
                             public Api::IAttachCrossContext,
                             public std::enable_shared_from_this<DefaultLocalPlatform> {
public:
    // The pair (result, null): a failure is raised, never answered.
    Api::InvokeResult Invoke(int64_t objRef, const std::string& funcName, const Api::ArgStrings& argStrings) override;
    // A release from the native side.
    void UnRef(int64_t objRef) override;
    std::function<void()> OnProvide(const std::shared_ptr<Api::ICrossContext>& context) override;

    std::shared_ptr<Api::IReferenceManager> ReferenceManager;
    std::shared_ptr<Api::IConverter> Converter;
    std::shared_ptr<Export::IProxyTypeStorage> ProxyTypeStorage;
};

} // namespace Wendal::Cross::Impl
