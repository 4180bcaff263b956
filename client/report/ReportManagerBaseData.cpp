// ReportManager: the base data about the client and the device, and the
// identities every record carries.

#include "client/report/ReportManager.h"

#include "client/report/TopicConst.h"
#include "foundation/config/AppConst.h"
#include "foundation/config/seams/SavedSettings.h"
#include "foundation/seams/sdk/SdkFacades.h"

#include "kiln/base/Clock.h"
#include "kiln/base/DateTimeFormat.h"
#include "kiln/base/Number.h"
#include "kiln/base/StringUtil.h"
#include "kiln/engine/Application.h"
#include "kiln/engine/SystemInfo.h"
#include "kiln/engine/Time.h"

#include <string_view>

namespace Manager {

namespace {

// Device facts found once per run (main thread).
std::string s_DeviceFamily;
// An empty text means "not found yet" for both variables, so a lookup that yields nothing is tried
// again on the next call.
std::string s_DeviceVersion;

// A case-sensitive substring search, so the caller lowers the text first; an empty list gives
// false.
bool ContainsAny(std::string_view text, std::initializer_list<std::string_view> parts) {
    for (std::string_view part : parts) {
        if (text.find(part) != std::string_view::npos) return true;
    }
    return false;
}

// True outside SDK mode, and in the editor even with SDK mode on. RefreshBaseData picks its other
// device fields by SdkMode alone, so an editor run in SDK mode takes the OS fields from the engine
// and the rest from the SDK.
bool ReadEngineFacts() {
    return !AppConst::SdkMode() || KilnEngine::Application::isEditor();
}

// Folds a missing and an empty value into NONE, the marker that IsMissingOrNone later reads as a
// reason to ask again.
std::string OrNone(const std::optional<std::string>& value) {
    return value && !value->empty() ? *value : std::string(ReportManager::NONE);
}

} // namespace

// Clears the two cached texts only. Values already copied into m_BaseData stay there, and
// RefreshBaseData replaces them only while they are missing or NONE.
void ReportManager::ResetDeviceCaches() {
    s_DeviceFamily.clear();
    s_DeviceVersion.clear();
}

// Searches the lower-cased OS text for known names and caches the first match. "iPhone OS 17", for
// example, becomes "iphone os 17", misses the android test and matches "iphone", which gives
// "ios".
std::string ReportManager::GetDeviceFamily() {
    if (!s_DeviceFamily.empty()) return s_DeviceFamily;
    std::string os;
    if (ReadEngineFacts()) {
        os = KilnEngine::SystemInfo::operatingSystem();
    } else {
        os = Foundation::Seams::SdkFacades::Current()->GetDeviceOS().value_or(std::string());
    }
    os = System::StringUtil::ToLowerInvariant(os);
    if (ContainsAny(os, {"android"})) {
        s_DeviceFamily = "android";
    } else if (ContainsAny(os, {"ios", "iphone", "ipad"})) {
        s_DeviceFamily = "ios";
    } else if (ContainsAny(os, {"ohos", "openharmony"})) {
        s_DeviceFamily = "openharmony";
    } else if (ContainsAny(os, {"macos", "osx"})) {
        s_DeviceFamily = "macos";
    } else {
        // Also reached with an empty or unknown OS text, so the result is never empty and is
        // cached from the first completed call.
        s_DeviceFamily = "windows";
    }
    return s_DeviceFamily;
}

std::string ReportManager::GetDeviceOsVersion() {
    if (!s_DeviceVersion.empty()) return s_DeviceVersion;
    if (ReadEngineFacts()) {
        // The engine branch keeps the whole OS description in lower case, not just a number; the
        // SDK branch stores its answer unchanged.
        s_DeviceVersion = System::StringUtil::ToLowerInvariant(KilnEngine::SystemInfo::operatingSystem());
    } else {
        s_DeviceVersion = Foundation::Seams::SdkFacades::Current()->GetOSVersion().value_or(std::string());
    }
    return s_DeviceVersion;
}

// Asks the SDK until it gives a non-empty key, then answers from m_AppKey. Outside SDK mode the
// member is returned as it stands, possibly empty.
std::string ReportManager::AppKey() {
    if (m_AppKey.empty() && AppConst::SdkMode()) {
        try {
            m_AppKey = Foundation::Seams::SdkFacades::Current()->GetAppKey();
        } catch (...) {
            // No key this time; the next record asks again.
        }
    }
    return m_AppKey;
}

std::string ReportManager::DeviceId() {
    if (!m_DeviceId.empty()) return m_DeviceId;
    if (AppConst::SdkMode()) {
        try {
            m_DeviceId = Foundation::Seams::SdkFacades::Current()->GetMarloDeviceId();
        } catch (...) {
            // As above.
        }
    } else {
        m_DeviceId = KilnEngine::SystemInfo::deviceUniqueIdentifier();
    }
    return m_DeviceId;
}

// Appends the first non-empty hot version found: the saved one, then the one in AppConst, then the
// initial constant. Application version "1.4" with a saved "27" gives "1.4.27".
std::string ReportManager::AppVersionText() const {
    std::string hotVersion;
    if (std::shared_ptr<RemoteVersion> saved = Foundation::Seams::SavedSettings::Current().GetVersionSaved()) {
        hotVersion = saved->hot_ver.value_or(std::string());
    }
    if (hotVersion.empty()) hotVersion = AppConst::RemoteHotVer().value_or(std::string());
    // A temporary, not assign(const char*): g++ 12 warns falsely (-Wrestrict) on that one in release builds.
    if (hotVersion.empty()) hotVersion = std::string(RemoteVersion::kInitialHotVersion);
    return KilnEngine::Application::version() + "." + hotVersion;
}

// RefreshBaseData writes the version only while it is missing, so a changed hot version gets into
// existing base data through this call.
void ReportManager::ResetVersion() {
    SetBaseData(APP_VER_FIELD, AppVersionText());
}

// Null means the key is absent; a present but empty value still gives a pointer. It points into
// m_BaseData, so use it before the next SetBaseData.
const std::string* ReportManager::FindBaseData(std::string_view key) const {
    for (const auto& [name, value] : m_BaseData) {
        if (name == key) return &value;
    }
    return nullptr;
}

// Overwrites in place or appends, so a key occurs once and keeps the position of its first
// insertion.
void ReportManager::SetBaseData(std::string_view key, std::string value) {
    for (auto& [name, current] : m_BaseData) {
        if (name == key) {
            current = std::move(value);
            return;
        }
    }
    m_BaseData.emplace_back(std::string(key), std::move(value));
}

bool ReportManager::IsMissingOrNone(std::string_view key) const {
    const std::string* value = FindBaseData(key);
    return !value || *value == NONE;
}

// Mixes three update rules: times, role id and network type outside SDK mode are rewritten on each
// call, build facts are filled once, and the OS fields are retried while they hold NONE.
void ReportManager::RefreshBaseData(const std::string& topic) {
    const System::IClock& clock = System::Clock::Current();
    SetBaseData(RECORD_TIME_FIELD,
                System::FormatDateTime(clock.UtcNowMillis(), clock.LocalUtcOffsetSeconds(), TIME_FORMAT));
    SetBaseData(ROLE_ID_FIELD, m_UserId);
    SetBaseData(GAME_TIME_FIELD, System::ToString(KilnEngine::Time::time()));
    SetBaseData(GAME_REALTIME_FIELD, System::ToString(KilnEngine::Time::realtimeSinceStartup()));
    // An empty text counts as present here, so a branch or build time without a value is stored
    // once as empty and not looked up again.
    if (!FindBaseData(APP_VER_FIELD)) SetBaseData(APP_VER_FIELD, AppVersionText());
    if (!FindBaseData(BRANCH_NAME)) SetBaseData(BRANCH_NAME, AppConst::Branch.value_or(std::string()));
    if (!FindBaseData(BUILD_TIME)) SetBaseData(BUILD_TIME, AppConst::BuildTimestamp.value_or(std::string()));
    if (IsMissingOrNone(DEVICE_OS_FIELD)) SetBaseData(DEVICE_OS_FIELD, OrNone(GetDeviceFamily()));
    if (IsMissingOrNone(OS_VER_FIELD)) SetBaseData(OS_VER_FIELD, OrNone(GetDeviceOsVersion()));

    // The SDK path fills the same device fields from another source; returning here keeps the
    // engine values below from mixing with them.
    if (AppConst::SdkMode()) {
        RefreshSdkBaseData(topic);
        return;
    }
    if (!FindBaseData(COUNTRY_CODE_FIELD)) SetBaseData(COUNTRY_CODE_FIELD, NONE);
    if (!FindBaseData(DEVICE_TYPE_FIELD))
        SetBaseData(DEVICE_TYPE_FIELD, KilnEngine::DeviceTypeName(KilnEngine::SystemInfo::deviceType()));
    if (!FindBaseData(TOTAL_MEMORY_FIELD))
        SetBaseData(TOTAL_MEMORY_FIELD, std::to_string(KilnEngine::SystemInfo::systemMemorySize()) + kMemorySuffix);
    const bool carrier = KilnEngine::Application::internetReachability() ==
                         KilnEngine::NetworkReachability::ReachableViaCarrierDataNetwork;
    SetBaseData(NETWORK_TYPE_FIELD, carrier ? kCarrierNetworkType : kWifiNetworkType);
    if (!FindBaseData(CARRIER_FIELD)) SetBaseData(CARRIER_FIELD, NONE);
}

// Reads the SDK facts one by one and returns false if a read throws. Fields after the failing one
// keep their old state, and the guards make the next call retry those still missing or NONE.
bool ReportManager::RefreshSdkBaseData(const std::string& topic) {
    std::shared_ptr<Foundation::Seams::ISdkFacades> device = Foundation::Seams::SdkFacades::Current();
    try {
        if (IsMissingOrNone(COUNTRY_CODE_FIELD)) SetBaseData(COUNTRY_CODE_FIELD, OrNone(device->GetDeviceCountryCode()));
        if (IsMissingOrNone(DEVICE_TYPE_FIELD)) SetBaseData(DEVICE_TYPE_FIELD, OrNone(device->GetDeviceType()));
        if (IsMissingOrNone(TOTAL_MEMORY_FIELD)) {
            const int64_t totalMemory = device->GetTotalMemory();
            // Zero or a negative size becomes NONE, so the next call asks again.
            SetBaseData(TOTAL_MEMORY_FIELD, totalMemory > 0 ? std::to_string(totalMemory) + kMemorySuffix : NONE);
        }
        if (IsMissingOrNone(CARRIER_FIELD)) SetBaseData(CARRIER_FIELD, OrNone(device->GetNetworkCode()));
        // Once a real network type is known it is kept; an empty text, NETWORK_TYPE_NO or a NONE
        // field causes a new read.
        if (m_currentNetworkType.empty() || m_currentNetworkType == NETWORK_TYPE_NO ||
            IsMissingOrNone(NETWORK_TYPE_FIELD)) {
            m_currentNetworkType = device->GetNetworkType().value_or(std::string());
            SetBaseData(NETWORK_TYPE_FIELD, OrNone(m_currentNetworkType));
        }
        if (!FindBaseData(IS_EMULATOR_FIELD)) SetBaseData(IS_EMULATOR_FIELD, std::to_string(device->IsEmulator()));
        // Memory use changes constantly, so it is read afresh for each memory log and left alone
        // for other topics.
        if (topic == TopicConst::MEM_LOG) {
            int uniqueMemory = 0;
            int totalMemory = 0;
            device->GetCurrentMemory(uniqueMemory, totalMemory);
            SetBaseData(UNIQUE_MEMORY_FOOTPRINT_FIELD, std::to_string(uniqueMemory));
            SetBaseData(TOTAL_MEMORY_FOOTPRINT_FIELD, std::to_string(totalMemory));
        }
        return true;
    } catch (...) {
        // The facts read so far stay; the record goes out with them.
        return false;
    }
}

} // namespace Manager
