/*
 * Reads the AppsFlyer id, sends events and asks for the pre-install text. The id and the events go
 * through the TrackerService helpers, while GetAfPreInstalled takes the service from the
 * underlying holder and answers through AsyncCall.
 */
#include "sdk/facades/SdkAppsFlyerService.h"

#include "sdk/facades/TrackerPayload.h"

#include <tuple>
#include <utility>

namespace Marlo {

using Quillon::BrennSDK::Services::IAppsFlyer;
using Text = std::optional<std::string>;

std::optional<std::string> SdkAppsFlyerService::GetAfId() {
    return m_Service.Text("SdkLogService.GetAfId", [](IAppsFlyer& appsFlyer) { return appsFlyer.GetAfId(); });
}

void SdkAppsFlyerService::Track(const std::optional<std::string>& eventName, const std::optional<std::string>& json) {
    m_Service.Call([&] { return "SdkLogService.AfTrack, eventName:" + eventName.value_or("") + ", data:" + json.value_or(""); },
                   [&](IAppsFlyer& appsFlyer) {
                       std::optional<Quillon::BrennSDK::Native::Server::Svimpl::Tools::EventPayload> data;
                       // Empty text leaves data as nullopt, so the platform sees no payload rather
                       // than an empty one. The test must precede *json, which would be undefined
                       // on null.
                       if (!TrackerPayload::IsEmpty(json)) data = TrackerPayload::ReadDictionary(*json);
                       appsFlyer.Track(eventName, data);
                   });
}

void SdkAppsFlyerService::GetAfPreInstalled(PreInstalledCallback callback) {
    // CodesAt::Last puts the text before the two codes, as PreInstalledCallback expects. Convert
    // wraps a null text as well, so null counts as an answer.
    AsyncCall<CodesAt::Last, Text, PreInstalledCallback, std::tuple<Text>>{
        .Label = "SdkAppsFlyerService.GetAfPreInstalled",
        .Done = std::move(callback),
        .Neutral = std::tuple<Text>(std::nullopt),
        .Convert = [](const Text& result) { return std::optional<std::tuple<Text>>(result); }}
        .Run([&] { return Operations::Require(m_Service.Holder().Service(), IAppsFlyer::InterfaceName)->GetAfPreInstalled(); });
}

} // namespace Marlo
