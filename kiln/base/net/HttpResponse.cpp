/*
 * Turns failure codes into text and looks up response headers without regard to case. The header
 * map's order and GetHeader's lookup both rest on HeaderNameLess, which folds ASCII letters only
 * and so does not depend on the locale.
 */
#include "kiln/base/net/HttpResponse.h"

#include <algorithm>

namespace System::Net {

namespace {
char Lower(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}
} // namespace

const char* HttpFailureName(HttpFailure failure) {
    switch (failure) {
    case HttpFailure::None: return "None";
    case HttpFailure::Status: return "Status";
    case HttpFailure::InvalidRequest: return "InvalidRequest";
    case HttpFailure::Connect: return "Connect";
    case HttpFailure::ResponseTimeout: return "ResponseTimeout";
    case HttpFailure::ReadWriteTimeout: return "ReadWriteTimeout";
    case HttpFailure::Aborted: return "Aborted";
    case HttpFailure::ReceiverStopped: return "ReceiverStopped";
    case HttpFailure::BodyTooLarge: return "BodyTooLarge";
    case HttpFailure::Transfer: return "Transfer";
    }
    // Reached only by a value outside the enumerators; without a default case, compilers can warn
    // when a new one is not handled.
    return "Unknown";
}

bool HeaderNameLess::operator()(std::string_view a, std::string_view b) const noexcept {
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                        [](char x, char y) { return Lower(x) < Lower(y); });
}

std::string HttpResponse::GetHeader(std::string_view name) const {
    auto found = headers.find(name);
    // An absent header and one with an empty value look the same to the caller.
    return found == headers.end() ? std::string() : found->second;
}

} // namespace System::Net
