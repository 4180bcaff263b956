/*
 * Writes the record as JSON, with the type name as fallback if serialising throws.
 */
#include "client/httpdns/HttpDnsResult.h"

#include "kiln/base/Json.h"

namespace CustomSdk {

std::string HttpDnsResult::ToString() const {
    using System::Json::ordered_json;
    try {
        // ordered_json keeps insertion order, so the assignments below fix the order of the
        // output.
        ordered_json json = ordered_json::object();
        json["OK"] = OK;
        json["Err"] = Err;
        json["Ips"] = Ips;
        json["Host"] = Host;
        json["DurationMillis"] = DurationMillis;
        json["FromCache"] = FromCache;
        return System::Json::SerializeValue(json, true);
    } catch (...) {
        return TypeName;
    }
}

} // namespace CustomSdk
