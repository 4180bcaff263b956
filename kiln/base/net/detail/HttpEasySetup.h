#pragma once
// Builds the libcurl easy handle of one request from its options and wires
// the header, body and progress callbacks that fill the transfer's
// response. Transfer thread.

#include "kiln/base/net/detail/HttpTransfer.h"

#include <string>

namespace System::Net::detail {

class HttpEasySetup {
public:
    // False with a reason when libcurl refuses the handle or an option.
    static bool Configure(HttpTransfer& transfer, std::string& error);
};

} // namespace System::Net::detail
