/*
 * Tells whether the network answered and writes the record out as JSON text.
 */
#include "client/networking/HttpResult.h"

#include "kiln/base/Base64.h"
#include "kiln/base/Json.h"

namespace Networking {

bool HttpResult::IsNetConnected(int32_t) const {
    // With OK false, a status of 404 still counts as connected, while the default -1 does not.
    return OK || StatusCode > 0;
}

std::string HttpResult::ToString() const {
    using System::Json::ordered_json;
    try {
        ordered_json json = ordered_json::object();
        json["OK"] = OK;
        json["Err"] = Err;
        // Raw bytes need not be UTF-8, which JSON text requires, so they go in as Base64.
        json["Data"] = Data.empty() ? ordered_json(nullptr) : ordered_json(System::Base64::Encode(Data));
        json["DurationMillis"] = DurationMillis;
        json["FilePath"] = FilePath;
        json["Host"] = Host;
        json["Index"] = Index;
        json["Ip"] = Ip;
        json["Size"] = Size;
        json["StatusCode"] = StatusCode;
        json["Text"] = Text;
        json["Tex2D"] = Tex2D ? ordered_json(Tex2D->name()) : ordered_json(nullptr);
        json["Url"] = Url;
        return System::Json::SerializeValue(json, true);
    } catch (...) {
        return TypeName;
    }
}

} // namespace Networking
