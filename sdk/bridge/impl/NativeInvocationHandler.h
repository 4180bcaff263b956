#pragma once
// The one road of every call on a native object: each argument turned into
// a string by its declared type, left to right, the synchronous "invoke"
// through the context's remote platform, an error element thrown as the
// exception it converts to (a NativeEx with the adapter's converters), the
// result element converted to the declared result type. An operation that
// returns nothing is invoked with CrossVoid and its result dropped.
//
//   NativeInvocationHandler::Invoke<CrossVoid, std::optional<std::string>>(context, ref, "bind", platform);
//
// The converter and the platform are read from the context at each step.
// References registered for arguments of a call that fails before it is
// sent are released again: the native side never saw them.

#include "sdk/bridge/api/IConverter.h"
#include "sdk/bridge/api/ICrossContext.h"
#include "sdk/bridge/api/IPlatform.h"
#include "sdk/bridge/impl/ReferenceJournal.h"
#include "sdk/bridge/types/Boxed.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <utility>

namespace Wendal::Cross::Impl {

class NativeInvocationHandler {
public:
    static constexpr size_t MaxParameters = 11;

    template <class TR, class... TP>
    static TR Invoke(const std::shared_ptr<Api::ICrossContext>& context, int64_t objRef, const std::string& methodName,
                     const TP&... p) {
        static_assert(sizeof...(TP) <= MaxParameters, "the bridge carries at most 11 parameters");
        Api::ArgStrings strings(sizeof...(TP));
        {
            ReferenceJournal journal;
            size_t index = 0;
            ((strings[index++] = context->Converter()->ValueToString(Api::TypeOf<TP>(), Api::Boxed::Of<TP>(p))), ...);
            journal.Commit();
        }
        return InnerInvoke<TR>(context, objRef, methodName, strings);
    }

    // The same with declared types and values at run time (the service manager proxy).
    static Api::Boxed InvokeTyped(const std::shared_ptr<Api::ICrossContext>& context, int64_t objRef,
                                  const std::string& methodName, std::span<const std::pair<Api::Type, Api::Boxed>> arguments,
                                  Api::Type resultType);

private:
    template <class TR>
    static TR InnerInvoke(const std::shared_ptr<Api::ICrossContext>& context, int64_t objRef,
                          const std::string& methodName, const Api::ArgStrings& strings) {
        return InnerInvokeTyped(context, objRef, methodName, strings, Api::TypeOf<TR>()).template As<TR>();
    }

    static Api::Boxed InnerInvokeTyped(const std::shared_ptr<Api::ICrossContext>& context, int64_t objRef,
                                       const std::string& methodName, const Api::ArgStrings& strings,
                                       Api::Type resultType);
};

} // namespace Wendal::Cross::Impl
