/*
 * Turns a captured exception into the extra map of a telemetry event, asking for the SDK error
 * first and reading only a message from other exceptions.
 */
#include "sdk/inprocess/tools/ErrorDetails.h"

#include "kiln/base/Exceptions.h"
#include "sdk/core/NativeEx.h"

namespace Quillon::BrennSDK::Native::Server::Svimpl::Tools {

EventPayload ErrorDetails(const std::exception_ptr& error) {
    EventPayload details;
    if (!error) return details;
    if (const Brenn::Base::NativeEx* sdk = Brenn::Base::AsNativeEx(error)) {
        details["code"] = sdk->Code;
        details["message"] = sdk->Message.value_or("");
        details["subCode"] = sdk->SubCode;
        details["subMessage"] = sdk->SubMsg.value_or("");
        details["traceId"] = sdk->TraceId.value_or("");
        return details;
    }
    // An exception_ptr gives no direct access to its object, so it is rethrown and caught by type
    // here. The last handler keeps a thrown non-exception value from escaping into the caller.
    try {
        std::rethrow_exception(error);
    } catch (const System::Exception& e) {
        details["message"] = e.Message();
    } catch (const std::exception& e) {
        details["message"] = e.what();
    } catch (...) {
        details["message"] = "";
    }
    return details;
}

} // namespace Quillon::BrennSDK::Native::Server::Svimpl::Tools
