#pragma once
// Success test of an HTTP response: a status from 200 to 299 inclusive.
// Any thread.

#include "foundation/seams/IHttpWebResponse.h"

namespace System::Net {

class HttpWebResponseExtensions {
public:
    static constexpr int kFirstSuccessStatus = 200;
    static constexpr int kLastSuccessStatus = 299;

    static bool IsSucceeded(const IHttpWebResponse& response);
    // A missing response has no answer: System::ArgumentNullException.
    static bool IsSucceeded(const IHttpWebResponse* response);
};

} // namespace System::Net
