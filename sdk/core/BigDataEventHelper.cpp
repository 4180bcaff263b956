/*
 * Turns the running platform into a reporting name and assembles the record of one application
 * open. Building a record advances the open count in the preferences, fills a ClientOpenInfo from
 * the time tools, the device and package services and the address source, then flattens it through
 * JSON into an EventPayload. The address source is process-wide state, so it has to be installed
 * before the record that should carry its address is built.
 */
#include "sdk/core/BigDataEventHelper.h"

#include "kiln/base/Json.h"
#include "kiln/engine/Application.h"
#include "sdk/core/ImplType.h"
#include "sdk/core/ServiceType.h"
#include "sdk/core/records/ClientOpenInfo.h"
#include "sdk/core/registry/NativeServiceManager.h"
#include "sdk/core/services/IDeviceService.h"
#include "sdk/core/services/IPackageService.h"
#include "sdk/core/tools/BrennCacheTool.h"
#include "sdk/core/tools/TimeTool.h"

#include <utility>

namespace Quillon::BrennSDK::Native::Server::Svimpl::Tools {

using KilnEngine::RuntimePlatform;
using Native::Server::Svmgr::NativeServiceManager;
using Services::Types::ImplType;
using Services::Types::ServiceType;
using CacheTool = ::BrennSDK::Runtime::Core::Native::Server::Svimpl::Tools::BrennCacheTool;

namespace {

// The function-local static is constructed on the first call, so a source installed during another
// file's static initialisation still finds a live object. Access takes no lock.
std::function<std::string()>& AddressSource() {
    static std::function<std::string()> s_Source;
    return s_Source;
}

} // namespace

std::string BigDataEventHelper::GetPlatform() { return GetPlatform(KilnEngine::Application::platform()); }

std::string BigDataEventHelper::GetPlatform(RuntimePlatform platform) {
    switch (platform) {
    case RuntimePlatform::OSXEditor:
    case RuntimePlatform::OSXPlayer: return "OS X";
    case RuntimePlatform::WindowsPlayer:
    case RuntimePlatform::WindowsEditor: return "Windows";
    case RuntimePlatform::IPhonePlayer: return "iOS";
    case RuntimePlatform::Android: return "Android";
    case RuntimePlatform::LinuxPlayer:
    case RuntimePlatform::LinuxEditor: return "Linux";
    case RuntimePlatform::WebGLPlayer: return "WebGL";
    case RuntimePlatform::XboxOne: return "Xbox";
    case RuntimePlatform::Switch: return "Switch";
    default: break;
    }
    // A value outside the enumeration shows as its number, as enumerations format.
    std::string name = KilnEngine::RuntimePlatformName(platform);
    // The name is tested by parsing it back: when no enumerator matches, the number is used, so an
    // undefined value of 9999 is reported as "9999".
    if (!KilnEngine::ParseRuntimePlatform(name)) return std::to_string(static_cast<int>(platform));
    return name;
}

int BigDataEventHelper::GetOpenTimes() {
    const int times = CacheTool::GetInt(KeyOpenTimes) + 1;
    CacheTool::SetInt(KeyOpenTimes, times);
    return times;
}

EventPayload BigDataEventHelper::GetClientOpen() {
    auto device = NativeServiceManager::GetService<Services::IDeviceService>(ServiceType::DeviceService, ImplType::Default);
    auto package = NativeServiceManager::GetService<Services::IPackageService>(ServiceType::PackageService, ImplType::Default);
    // Taken once, because each call raises the stored count and both InstallType and the reserve
    // string must describe the same open. A stored 0 gives 1 here and InstallType true; a stored 1
    // gives 2 and false.
    const int openTimes = GetOpenTimes();

    ClientOpenInfo info;
    info.Tz = TimeTool::GetTimeZone();
    info.EventTime = TimeTool::GetISOTimeString();
    info.ClientTime = TimeTool::GetTimeInMillis();
    if (device) {
        info.Language = device->GetDeviceLanguage();
        info.DeviceOs = device->GetDeviceOs();
        info.DeviceOsVersion = device->GetOsVersion();
        info.DeviceId = device->GetMarloDeviceId();
    }
    info.InstallType = openTimes == 1;
    if (package) {
        info.SdkVersion = package->GetSdkVersion();
        info.AppKey = package->GetAppKey();
    }
    const auto& source = AddressSource();
    // Calling an empty std::function throws std::bad_function_call, hence the test first.
    info.Ip = source ? source() : std::string();
    info.EngineVersion = KilnEngine::Application::engineVersion();
    info.Reserve = System::Json::Serialize(ClientOpenReserveBean{GetPlatform(), openTimes});

    const nlohmann::ordered_json json = System::Json::ToJson(info);
    EventPayload record;
    // Copies the top-level members only; Reserve was serialized beforehand, so the platform and
    // count stay inside that one entry.
    for (const auto& [name, value] : json.items()) record[name] = value;
    return record;
}

void BigDataEventHelper::SetClientAddressSource(std::function<std::string()> source) {
    AddressSource() = std::move(source);
}

void BigDataEventHelper::ResetForTests() { AddressSource() = nullptr; }

} // namespace Quillon::BrennSDK::Native::Server::Svimpl::Tools
