/*
 * Forwards log lines, exceptions, custom keys, the user id and the app version to the crash
 * service through the TrackerService holder. Each method supplies a label and a lambda that makes
 * the one matching call.
 */
#include "sdk/facades/SdkCrashService.h"

namespace Marlo {

using Quillon::BrennSDK::Services::ICrashService;
using Text = SdkCrashService::Text;

void SdkCrashService::Log(const Text& message) {
    // The label leaves the message out; only the crash service receives it.
    m_Service.Call("SdkCrashService.Log", [&](ICrashService& crash) { crash.Log(message); });
}

void SdkCrashService::LogException(const Text& message) {
    m_Service.Call("SdkCrashService.LogException", [&](ICrashService& crash) { crash.LogException(message); });
}

void SdkCrashService::SetCustomKey(const Text& key, const Text& value) {
    // A null key or value is empty in the label but reaches the service as null. Key "level" with
    // value "3" gives "SdkCrashService.SetCustomKey, key:level, value:3".
    m_Service.Call([&] { return "SdkCrashService.SetCustomKey, key:" + key.value_or("") + ", value:" + value.value_or(""); },
                   [&](ICrashService& crash) { crash.SetCustomKey(key, value); });
}

void SdkCrashService::AddStackCustomKey(const Text& key, const Text& value) {
    m_Service.Call(
        [&] { return "SdkCrashService.AddStackCustomKey, key:" + key.value_or("") + ", value:" + value.value_or(""); },
        [&](ICrashService& crash) { crash.AddStackCustomKey(key, value); });
}

void SdkCrashService::SetUserId(const Text& id) {
    // A null id is forwarded as null, not turned into empty text or skipped.
    m_Service.Call([&] { return "SdkCrashService.SetUserId, id:" + id.value_or(""); },
                   [&](ICrashService& crash) { crash.SetUserId(id); });
}

void SdkCrashService::SetAppVersion(const Text& appVersion) {
    m_Service.Call([&] { return "SdkCrashService.SetAppVersion, ver:" + appVersion.value_or(""); },
                   [&](ICrashService& crash) { crash.SetAppVersion(appVersion); });
}

} // namespace Marlo
