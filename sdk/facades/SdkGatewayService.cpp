/*
 * Carries gateway calls from the game to the selected provider and turns failures into neutral
 * answers. Each call resolves the provider anew through GetProvider inside its guarded lambda, so
 * a missing provider is handled like any other failure of that call. Plain calls run under Sync or
 * SyncVoid and return at once with a result or a fallback, while GetRegionList and Distribute
 * answer later through AsyncCall and the caller's callback.
 */
#include "sdk/facades/SdkGatewayService.h"

#include "sdk/facades/SdkOperations.h"

#include "foundation/config/AppConst.h"

#include "kiln/base/Format.h"
#include "kiln/base/Json.h"
#include "kiln/base/JsonOrderedParse.h"
#include "kiln/engine/Debug.h"

#include <map>
#include <tuple>
#include <utility>

namespace Marlo {

namespace {

using Quillon::BrennSDK::Services::GatewayRequestInfo;
using Quillon::BrennSDK::Services::GatewayRespondInfo;
using Quillon::BrennSDK::Services::IGatewayService;

std::string Label(const char* operation) { return std::string("SdkGatewayService.") + operation; }

// Turns the header text into a key-to-text map and throws on null, on a non-object and on any
// value that is not a string. For example {"a":"1"} gives a = 1, while {"a":1} throws because the
// number is not converted. An empty object gives an empty map. The result is sorted by key, so the
// order in the text is lost.
std::map<std::string, std::string> ReadHeader(const std::optional<std::string>& header) {
    if (!header) throw System::ArgumentNullException("SdkGatewayService.Distribute, header is null");
    const nlohmann::ordered_json parsed = System::Json::ParseOrdered(*header);
    if (!parsed.is_object()) throw System::FormatException("SdkGatewayService.Distribute, header is no JSON object");
    std::map<std::string, std::string> values;
    for (auto it = parsed.begin(); it != parsed.end(); ++it) {
        if (!it.value().is_string()) throw System::FormatException("SdkGatewayService.Distribute, a header value is no text");
        values[it.key()] = it.value().get<std::string>();
    }
    return values;
}

} // namespace

std::shared_ptr<IGatewayService> SdkGatewayService::GetProvider() {
    // DefaultProvider is read at each call, so a change to it counts from the next call on.
    return Operations::Require(SelectProvider(m_Service, DefaultProvider), IGatewayService::InterfaceName);
}

void SdkGatewayService::CleanRegionCache() {
    Operations::SyncVoid(Label("CleanRegionCache"), [&] { GetProvider()->CleanRegionCache(); });
}

void SdkGatewayService::GetCurrentRegion(int& regionId, Text& regionName) {
    // Both outputs are set before the call, so they hold 0 and null when the provider answers
    // without a region.
    regionId = 0;
    regionName = std::nullopt;
    const bool found = Operations::Sync(Label("GetCurrentRegion"), false, [&] {
        const auto region = GetProvider()->GetCurrentRegion();
        if (region) {
            regionId = region->RegionId;
            regionName = region->RegionName;
        }
        // True means that the call finished, not that a region exists; only the fallback false
        // marks a failure.
        return true;
    });
    // The lambda may have written the id before something threw, so both outputs are set again
    // here. The empty name, unlike null, tells the caller that the call failed.
    if (!found) {
        regionId = 0;
        regionName = std::string();
    }
}

void SdkGatewayService::GetRegionList(RegionListCallback callback) {
    using Values = std::tuple<std::vector<std::string>>;
    AsyncCall<CodesAt::First, std::optional<std::vector<std::string>>, RegionListCallback, Values>{
        .Label = Label("GetRegionList"),
        .Done = std::move(callback),
        .Neutral = {},
        .Convert = [](const std::optional<std::vector<std::string>>& list) {
            // An absent list counts as a success with no regions, so the callback gets an empty
            // vector; Distribute below treats an absent response differently.
            return std::optional<Values>(Values(list.value_or(std::vector<std::string>())));
        }}
        .Run([&] { return GetProvider()->GetRegionList(); });
}

void SdkGatewayService::SetGameRegionId(const Text& regionId) {
    // The id is part of the log label: "7" ends it with "regionId:7". Null shows as nothing there,
    // but the provider still receives null.
    Operations::SyncVoid(Label("SetGameRegionId, regionId:") + regionId.value_or(""),
                         [&] { GetProvider()->SetGameRegionId(regionId); });
}

void SdkGatewayService::Distribute(const Text& body, const Text& header, const Text& httpPath, bool isOneWay,
                                   const Text& servicePath, DistributeCallback callback) {
    using Values = std::tuple<std::optional<std::string>>;
    AsyncCall<CodesAt::First, std::optional<GatewayRespondInfo>, DistributeCallback, Values>{
        .Label = Label("Distribute"),
        .Done = std::move(callback),
        .Neutral = {std::nullopt},
        .Convert = [](const std::optional<GatewayRespondInfo>& response) -> std::optional<Values> {
            // A missing response has no body to hand on, so no values are produced from it.
            if (!response) return std::nullopt;
            return Values(response->Body);
        },
        .BeforeAnswer =
            [](const std::optional<GatewayRespondInfo>& response) {
                // Reads the response without a test, so this step needs one that is present. Only
                // the summary from ResponseLine is logged, and only in debug mode.
                if (AppConst::DebugMode()) KilnEngine::Debug::Log("GatewayResp:" + ResponseLine(response->Body));
            },
        .Errors = DeliveredErrors::Caught}
        .Run([&] {
            // The request is built inside the start function so that an exception from ReadHeader
            // is handled as a failed start and does not reach the caller. The lambda captures the
            // parameters by reference, so it must run before Distribute returns.
            GatewayRequestInfo request;
            request.Header = ReadHeader(header);
            request.Body = body;
            request.HttpPath = httpPath;
            request.OneWay = isOneWay;
            request.ServicePath = servicePath;
            return GetProvider()->Distribute(request);
        });
}

std::shared_ptr<Quillon::BrennSDK::Services::RegionInfo> SdkGatewayService::GetRegionInfoByIp() {
    return Operations::Sync(Label("GetRegionInfoByIp"), std::shared_ptr<Quillon::BrennSDK::Services::RegionInfo>(),
                            [&] {
                                const auto region = GetProvider()->GetRegionInfoByIp();
                                // The caller gets its own copy of the record, so changing it does
                                // not touch the provider's. Null stands both for no region and for
                                // a failed call.
                                return region ? std::make_shared<Quillon::BrennSDK::Services::RegionInfo>(*region)
                                              : nullptr;
                            });
}

SdkGatewayService::Text SdkGatewayService::GetCurrentTraefikToken() {
    // Null can mean that the provider has no token or that the call failed.
    return Operations::Sync(Label("GetCurrentTraefikToken"), Text(), [&] { return GetProvider()->GetCurrentTraefikToken(); });
}

bool SdkGatewayService::SetTraefikToken(const Text& token) {
    // False covers both a refusal by the provider and a failed call.
    return Operations::Sync(Label("SetTraefikToken"), false, [&] { return GetProvider()->SetTraefikToken(token); });
}

std::string SdkGatewayService::ResponseLine(const Text& body) {
    std::string code = "null";
    if (body) {
        try {
            const nlohmann::ordered_json parsed = System::Json::ParseOrdered(*body);
            // dump keeps the JSON form, so a numeric code prints as 0 and a text code prints with
            // its quotes.
            if (parsed.is_object() && parsed.contains("code")) code = parsed["code"].dump();
        } catch (...) {
            // Not an envelope: the code stays unknown.
        }
    }
    // The length counts bytes, not characters. A body of {"code":0} gives " length:10, code:0"; a
    // null body gives " length:0, code:null".
    return System::Format(" length:{0}, code:{1}", body ? body->size() : 0, code);
}

} // namespace Marlo
