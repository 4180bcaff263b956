/*
 * Hands analytics events and the account id to the SolarEngine service through m_Service.Call, and
 * reads the channel id back through m_Service.Text. Raw and Copy turn the caller's shared pointers
 * into optional values, so a null pointer becomes an empty optional before it reaches the service.
 * TrackPurchase is the exception, as it refuses a null record. The order and custom events write
 * no log line of their own here.
 */
#include "sdk/facades/SdkSolarEngineMonitorService.h"

#include "kiln/base/Exceptions.h"
#include "kiln/engine/Debug.h"

namespace Marlo {

using namespace Quillon::BrennSDK::Services;

namespace {

// Null properties and properties without raw data both come out as an empty optional, so the
// service cannot tell them apart.
std::optional<Quillon::BrennSDK::Native::Server::Svimpl::Tools::EventPayload> Raw(
    const SdkSolarEngineMonitorService::Properties& properties) {
    return properties ? properties->GetRawData() : std::nullopt;
}

// Copies the record itself, not the pointer, so the service never shares the caller's object.
template <class Record>
std::optional<Record> Copy(const std::shared_ptr<Record>& record) {
    return record ? std::optional<Record>(*record) : std::nullopt;
}

// Used for log lines alone; the service calls below pass the original optional, keeping null
// distinct from "".
std::string Text(const std::optional<std::string>& value) { return value.value_or(""); }

} // namespace

void SdkSolarEngineMonitorService::TrackAppLogin(const std::optional<std::string>& loginType,
                                                 const std::optional<std::string>& status,
                                                 const Properties& customProperties) {
    m_Service.Call("SdkSolarEngineMonitorService.TrackAppLogin", [&](ISolarEngineMonitorService& solar) {
        // A login type "guest" with a null status logs "::guest," with nothing after the comma.
        // The custom properties are not logged.
        KilnEngine::Debug::Log("SdkSolarEngineMonitorService.TrackAppLogin::" + Text(loginType) + "," + Text(status));
        solar.TrackAppLogin(loginType, status, Raw(customProperties));
    });
}

void SdkSolarEngineMonitorService::TrackAppRegister(const std::optional<std::string>& regType,
                                                    const std::optional<std::string>& status,
                                                    const Properties& customProperties) {
    m_Service.Call("SdkSolarEngineMonitorService.TrackAppRegister", [&](ISolarEngineMonitorService& solar) {
        KilnEngine::Debug::Log("SdkSolarEngineMonitorService.TrackAppRegister::" + Text(regType) + "," + Text(status));
        solar.TrackAppRegister(regType, status, Raw(customProperties));
    });
}

// Unlike TrackPurchase, a null order is let through and reaches the service as an empty optional.
void SdkSolarEngineMonitorService::TrackOrder(const std::shared_ptr<SolarEngineOrderInfo>& seOrderInfo,
                                              const Properties& customProperties) {
    m_Service.Call("SdkSolarEngineMonitorService.TrackOrder", [&](ISolarEngineMonitorService& solar) {
        solar.TrackOrder(Copy(seOrderInfo), Raw(customProperties));
    });
}

void SdkSolarEngineMonitorService::TrackPurchase(const std::shared_ptr<SolarEnginePurchaseInfo>& sePurchaseInfo,
                                                 const Properties& customProperties) {
    m_Service.Call("SdkSolarEngineMonitorService.TrackPurchase", [&](ISolarEngineMonitorService& solar) {
        // The check comes before both the log line and the service call because each dereferences
        // the record. Throwing inside the lambda sends the exception through Call, under this
        // operation's label.
        if (!sePurchaseInfo) throw System::NullReferenceException("no purchase record");
        KilnEngine::Debug::Log("SdkSolarEngineMonitorService.TrackPurchase::" + Text(sePurchaseInfo->OrderId));
        solar.TrackPurchase(*sePurchaseInfo, Raw(customProperties));
    });
}

// A null preEventData is passed on as an empty optional, and a null event name stays null; neither
// stops the event.
void SdkSolarEngineMonitorService::TrackCustomEvent(const std::optional<std::string>& customEventName,
                                                    const std::shared_ptr<PreEventData>& preEventData,
                                                    const Properties& customProperties) {
    m_Service.Call("SdkSolarEngineMonitorService.TrackCustomEvent", [&](ISolarEngineMonitorService& solar) {
        solar.TrackCustomEvent(customEventName, Copy(preEventData), Raw(customProperties));
    });
}

// A null id is still forwarded as null and is not turned into ClearAccountId; its log line simply
// ends after "::".
void SdkSolarEngineMonitorService::SetAccountId(const std::optional<std::string>& accountID) {
    m_Service.Call("SdkSolarEngineMonitorService.SetAccountId", [&](ISolarEngineMonitorService& solar) {
        KilnEngine::Debug::Log("SdkSolarEngineMonitorService.SetAccountId::" + Text(accountID));
        solar.SetAccountId(accountID);
    });
}

void SdkSolarEngineMonitorService::ClearAccountId() {
    m_Service.Call("SdkSolarEngineMonitorService.ClearAccountId", [](ISolarEngineMonitorService& solar) {
        KilnEngine::Debug::Log("SdkSolarEngineMonitorService.ClearAccountId");
        solar.ClearAccountId();
    });
}

std::optional<std::string> SdkSolarEngineMonitorService::GetChannelId() {
    // This Text is the holder's member that returns the service's string, not the log helper
    // above.
    return m_Service.Text("SdkSolarEngineMonitorService.GetChannelId",
                          [](ISolarEngineMonitorService& solar) { return solar.GetChannelId(); });
}

} // namespace Marlo
