/*
 * Answers device questions from the engine, the stored preferences and the module's configuration.
 * OnServiceStart has to run before IsChineseMainland is meaningful, because it fills the one flag
 * kept in the object; until then the answer is false. The other getters here ask their source
 * afresh on each call. Operations without an answer end in NotImplemented, which throws.
 */
#include "sdk/core/builtin/DeviceServiceImpl.h"

#include "kiln/base/Exceptions.h"
#include "kiln/base/StringUtil.h"
#include "kiln/base/Utf.h"
#include "kiln/engine/Application.h"
#include "kiln/engine/SystemInfo.h"
#include "sdk/core/BigDataEventHelper.h"
#include "sdk/core/config/ConfigManager.h"
#include "sdk/core/tools/BrennCacheTool.h"
#include "sdk/core/tools/TimeTool.h"

namespace Quillon::BrennSDK::Native::Server::Svimpl::Core {

namespace {

using ::BrennSDK::Runtime::Core::Native::Server::Svimpl::Tools::BrennCacheTool;
using Services::Types::ImplType;
using Services::Types::ServiceType;

// An identifier of this many characters or fewer is no identifier.
constexpr size_t ShortestUsableIdLength = 5;

// Length is counted in UTF-16 units, not bytes: "abcd" is refused and "abcde" is accepted.
bool Usable(const std::string& id) { return System::Text::Utf16Length(id) >= ShortestUsableIdLength; }

// The member as a flag: absent or null false, a flag or a number as such,
// the text "true" or "false" in any case.
bool ReadFlag(const nlohmann::ordered_json& config, const char* member) {
    auto found = config.find(member);
    if (found == config.end() || found->is_null()) return false;
    if (found->is_boolean()) return found->get<bool>();
    // Any nonzero number is true, so 1 and 0.5 both set the flag.
    if (found->is_number()) return found->get<double>() != 0;
    // Text is matched by word only: "TRUE" is accepted, while "1" or "" falls through to the
    // exception, as an array or object does.
    if (found->is_string()) {
        std::string text = System::StringUtil::ToLowerInvariant(found->get_ref<const std::string&>());
        if (text == "true") return true;
        if (text == "false") return false;
    }
    throw System::FormatException(std::string("DeviceServiceImpl.OnServiceStart, \"") + member + "\" is not a flag");
}

// Being noreturn lets the methods below that have a result type consist of this call alone,
// without a return statement.
[[noreturn]] void NotImplemented(const char* operation) {
    throw System::NotImplementedException(std::string("DeviceServiceImpl.") + operation);
}

} // namespace

void DeviceServiceImpl::OnServiceStart() {
    std::optional<nlohmann::ordered_json> config =
        Quillon::Config::ConfigManager::Instance().GetConfig(ServiceType::DeviceService, ImplType::Default);
    // The order matters: the configuration must exist and be an object before a member is looked
    // up, and otherwise the flag becomes false. If ReadFlag throws, the assignment does not happen
    // and the earlier value stays.
    isChinese = config && config->is_object() && ReadFlag(*config, "is_chinese_mainland");
}

DeviceServiceImpl::OptionalText DeviceServiceImpl::GetMarloDeviceId() {
    std::string id = BrennCacheTool::GetString(DeviceIdKey);
    if (!Usable(id)) {
        id = KilnEngine::SystemInfo::deviceUniqueIdentifier();
        // The last resort is not checked for length. With nothing stored and an engine identifier
        // of "n/a", three units long, this branch supplies the result.
        if (!Usable(id)) id = Tools::TimeTool::GetRandomString();
    }
    // Written on every call, even when the value was just read. For a random identifier this write
    // is what lets the next call return the same one.
    BrennCacheTool::SetString(DeviceIdKey, id);
    return id;
}

DeviceServiceImpl::OptionalText DeviceServiceImpl::GetDeviceType() { return KilnEngine::SystemInfo::deviceModel(); }

DeviceServiceImpl::OptionalText DeviceServiceImpl::GetDeviceOs() { return Tools::BigDataEventHelper::GetPlatform(); }

DeviceServiceImpl::OptionalText DeviceServiceImpl::GetOsVersion() { return KilnEngine::SystemInfo::operatingSystem(); }

DeviceServiceImpl::OptionalText DeviceServiceImpl::GetNetworkType() {
    // Any carrier connection is reported as 4G, whatever its real generation. The return after the
    // switch covers a value outside the three listed.
    switch (KilnEngine::Application::internetReachability()) {
    case KilnEngine::NetworkReachability::NotReachable: return "NETWORK_NO";
    case KilnEngine::NetworkReachability::ReachableViaCarrierDataNetwork: return "NETWORK_4G";
    case KilnEngine::NetworkReachability::ReachableViaLocalAreaNetwork: return "NETWORK_WIFI";
    }
    return "NETWORK_UNKNOWN";
}

DeviceServiceImpl::OptionalText DeviceServiceImpl::GetDeviceLanguage() {
    // For example, "zh-CN" is returned as "zh-cn", so compare against lower-case names.
    return System::StringUtil::ToLowerInvariant(KilnEngine::SystemInfo::cultureName());
}

std::optional<Services::MarloMemory> DeviceServiceImpl::GetCurrentMemory() { NotImplemented("GetCurrentMemory"); }

std::optional<Services::SafeRectArea> DeviceServiceImpl::GetSafeRectArea() { NotImplemented("GetSafeRectArea"); }

void DeviceServiceImpl::SaveImageToPhoto(const OptionalText&) { NotImplemented("SaveImageToPhoto"); }

// The exception leaves the call itself; no awaitable is returned that could carry the failure.
std::shared_ptr<Brenn::Base::Api::IAwaitable<bool>> DeviceServiceImpl::IsMuted() { NotImplemented("IsMuted"); }

bool DeviceServiceImpl::GetInstallType() { NotImplemented("GetInstallType"); }

int64_t DeviceServiceImpl::GetFreeMemory() { NotImplemented("GetFreeMemory"); }

std::shared_ptr<Brenn::Base::Api::IAwaitable<int32_t>> DeviceServiceImpl::CheckIOSPermissionGranted(const OptionalText&) {
    NotImplemented("CheckIOSPermissionGranted");
}

} // namespace Quillon::BrennSDK::Native::Server::Svimpl::Core
