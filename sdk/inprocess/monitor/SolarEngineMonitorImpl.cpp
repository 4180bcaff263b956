/*
 * Reads the module's settings at start and forwards the vendor's results to the big-data monitor
 * as "client_sdk_event" records. Such a record holds an event name and a payload that is itself
 * JSON text. The distinct-id check re-arms a one-shot timer until an id appears, and the
 * destructor cancels a pending one. The services are fetched in OnServiceStart, so before it the
 * callbacks can log but have nowhere to report.
 */
#include "sdk/inprocess/monitor/SolarEngineMonitorImpl.h"

#include "kiln/engine/PlayerPrefs.h"
#include "sdk/core/BrennLogger.h"
#include "sdk/core/ImplType.h"
#include "sdk/core/ServiceType.h"
#include "sdk/core/config/ConfigManager.h"
#include "sdk/core/registry/NativeServiceManager.h"

namespace Quillon::BrennSDK::Native::Server::Svimpl::Core::Monitor {

namespace {

using Json = nlohmann::ordered_json;
using Services::Types::ImplType;
using Services::Types::ServiceType;
using Wendal::Cross::Impl::BrennLogger;

constexpr const char* kEventTag = "client_sdk_event";

// Begins as an object so that an empty map is dumped as {} and not as null.
Json AsJson(const Tools::EventPayload& map) {
    Json json = Json::object();
    for (const auto& [key, value] : map) json[key] = value;
    return json;
}

} // namespace

SolarEngineMonitorImpl::~SolarEngineMonitorImpl() {
    // The timer's callback holds a raw this, so a pending one must not outlive the object.
    if (m_Poll != 0) KilnEngine::FrameTimers::Cancel(m_Poll);
}

void SolarEngineMonitorImpl::OnServiceStart() {
    using Svmgr::NativeServiceManager;
    packageService = NativeServiceManager::GetService<Services::IPackageService>(ServiceType::PackageService, ImplType::Default);
    deviceService = NativeServiceManager::GetService<Services::IDeviceService>(ServiceType::DeviceService, ImplType::Default);
    BigDataMonitorService =
        NativeServiceManager::GetService<Services::IBigDataMonitorService>(ServiceType::BigDataMonitorService, ImplType::Default);
    BrennLogger::Log("SolarEngineMonitorImpl OnServiceStart");
    const auto module = Quillon::Config::ConfigManager::Instance().GetConfig(ServiceType::SolarEngineMonitorService, ImplType::Default);
    // A missing module or one that is not an object becomes {}, which leaves the key absent and
    // debug off.
    const Json config = module && module->is_object() ? *module : Json::object();
    m_AppKey = config.contains("appkey") && config["appkey"].is_string() ? std::optional(config["appkey"].get<std::string>()) : std::nullopt;
    // Only a JSON true turns debug on; the string "true" or the number 1 leaves it off.
    m_IsDebug = config.contains("isDebug") && config["isDebug"].is_boolean() && config["isDebug"].get<bool>();
}

void SolarEngineMonitorImpl::CheckGetDistinctId() {
    // When the timer makes this call, its id is spent. Clearing it first leaves IsPolling false
    // once an id is found, while the line at the end sets it again for another round.
    m_Poll = 0;
    const std::string id = GetDistinctId();
    // An empty id means not yet known. GetDistinctId returns "" in this class, so each round ends
    // by arming the next timer.
    if (!id.empty()) {
        if (BigDataMonitorService)
            BigDataMonitorService->DoMonitor(std::string(kEventTag), Tools::EventPayload{{"event_name", GET_MINIGAME_SE_DISTINCTID},
                                                                                         {"event_payload", Json{{"se_id", id}}.dump()}});
        KilnEngine::PlayerPrefs::SetInt(GET_MINIGAME_SE_DISTINCTID, 1);
        return;
    }
    // The timer is cancelled with the service, so the weak form is not needed.
    m_Poll = KilnEngine::FrameTimers::After(kPollSeconds, KilnEngine::FrameTimeKind::Realtime, [this] { CheckGetDistinctId(); });
}

void SolarEngineMonitorImpl::OnInitCallback(int code) { BrennLogger::Log("SolarEngine init result : " + std::to_string(code)); }

void SolarEngineMonitorImpl::AttributionCallback(int code, const Tools::EventPayload& attribution) {
    BrennLogger::Log("SEKiln: errorCode : " + std::to_string(code));
    BrennLogger::Log("SEKiln: attribution : " + AsJson(attribution).dump());
    // The two log lines above are written even when there is no monitor to report to.
    if (!BigDataMonitorService) return;
    // The attribution is dumped to text before it goes into the payload, and the payload is dumped
    // again. A reader has to parse twice: event_payload first, then its "attribution" string.
    const Json payload = {{"code", code}, {"attribution", AsJson(attribution).dump()}};
    BigDataMonitorService->DoMonitor(std::string(kEventTag),
                                     Tools::EventPayload{{"event_name", GET_MINIGAME_SE_ATTRIBUTION}, {"event_payload", payload.dump()}});
}

// Works on a copy, so the caller's properties stay as they were; the two keys set here replace any
// of the same name.
Tools::EventPayload SolarEngineMonitorImpl::AddUtilityKey(const Properties& customProperties) const {
    Tools::EventPayload properties = customProperties.value_or(Tools::EventPayload{});
    // Null means there is no device service, while "" means the service had no id to give. The app
    // key below follows the same rule.
    properties["marlo_device_id"] = deviceService ? Json(deviceService->GetMarloDeviceId().value_or("")) : Json(nullptr);
    properties["marlo_app_key"] = packageService ? Json(packageService->GetAppKey().value_or("")) : Json(nullptr);
    return properties;
}

} // namespace Quillon::BrennSDK::Native::Server::Svimpl::Core::Monitor
