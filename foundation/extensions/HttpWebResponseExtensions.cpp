/*
 * Both overloads share one range test; the pointer one rules out null before forwarding.
 */
#include "foundation/extensions/HttpWebResponseExtensions.h"

#include "kiln/base/Exceptions.h"

namespace System::Net {

bool HttpWebResponseExtensions::IsSucceeded(const IHttpWebResponse& response) {
    // Read once, so both comparisons judge the same value.
    const int status = response.StatusCode();
    return status >= kFirstSuccessStatus && status <= kLastSuccessStatus;
}

bool HttpWebResponseExtensions::IsSucceeded(const IHttpWebResponse* response) {
    if (response == nullptr) throw ArgumentNullException("HttpWebResponseExtensions.IsSucceeded: response is null");
    return IsSucceeded(*response);
}

} // namespace System::Net
