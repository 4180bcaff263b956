/*
 * Performs a call on a native object whose argument types are known only at run time, and holds
 * the reply handling shared with the template Invoke. InvokeTyped makes the strings, then
 * InnerInvokeTyped sends them and turns the reply into a value or an exception.
 */
#include "sdk/bridge/impl/NativeInvocationHandler.h"

#include "kiln/base/Exceptions.h"
#include "sdk/bridge/api/IRemotePlatform.h"
#include "sdk/bridge/types/TypeOf.h"

#include <exception>

namespace Wendal::Cross::Impl {

Api::Boxed NativeInvocationHandler::InvokeTyped(const std::shared_ptr<Api::ICrossContext>& context, int64_t objRef,
                                                const std::string& methodName,
                                                std::span<const std::pair<Api::Type, Api::Boxed>> arguments,
                                                Api::Type resultType) {
    Api::ArgStrings strings(arguments.size());
    {
        // If a conversion throws, Commit is skipped and the references registered so far are
        // released. The block ends the journal before the call is sent.
        ReferenceJournal journal;
        for (size_t i = 0; i < arguments.size(); ++i) {
            strings[i] = context->Converter()->ValueToString(arguments[i].first, arguments[i].second);
        }
        journal.Commit();
    }
    return InnerInvokeTyped(context, objRef, methodName, strings, resultType);
}

Api::Boxed NativeInvocationHandler::InnerInvokeTyped(const std::shared_ptr<Api::ICrossContext>& context, int64_t objRef,
                                                     const std::string& methodName, const Api::ArgStrings& strings,
                                                     Api::Type resultType) {
    Api::InvokeResult reply = context->RemotePlatform()->Invoke(objRef, methodName, strings);
    // The error half is tested first, so a reply that has one never gets its result converted.
    if (reply.second) {
        Api::Boxed converted = context->Converter()->StringToValue(Api::TypeOf<std::exception_ptr>(), reply.second);
        std::exception_ptr error = converted.As<std::exception_ptr>();
        // std::rethrow_exception must not be given a null pointer, so an empty conversion becomes
        // an exception of its own.
        if (!error) {
            throw System::InvalidCastException("[WENDAL.CROSS]NativeInvocationHandler, the error of " + methodName +
                                               " converted to no exception");
        }
        std::rethrow_exception(error);
    }
    return context->Converter()->StringToValue(resultType, reply.first);
}

} // namespace Wendal::Cross::Impl
