#include "foundation/config/RemoteVersion.h"

#include "foundation/config/AppConst.h"
#include "foundation/config/seams/SdkDeviceId.h"
#include "kiln/engine/Application.h"
#include "kiln/engine/SystemInfo.h"

RemoteVersion::RemoteVersion(std::optional<std::string> version)
    : app_ver(std::move(version)), hot_ver(kInitialHotVersion), cfg_ver(kInitialConfigVersion) {}

bool RemoteVersion::IsReviewing() const {
    return review_ver && *review_ver == KilnEngine::Application::version();
}

bool RemoteVersion::IsWhitelistTesting() {
    if (!test_mode) return false;
    // Short-circuit order matters: the web device id is made and stored on first read.
    bool listed = AppConst::IsInWhitelist(KilnEngine::SystemInfo::deviceUniqueIdentifier());
    if (!listed && AppConst::SdkMode()) {
        const std::optional<std::string> sdkId = Foundation::Seams::SdkDeviceId::GetDeviceId();
        listed = sdkId && AppConst::IsInWhitelist(*sdkId);
    }
    if (!listed && KilnEngine::Application::platform() == KilnEngine::RuntimePlatform::WebGLPlayer) {
        listed = AppConst::IsInWhitelist(AppConst::GetWebglDeviceId());
    }
    test_mode = listed;
    return listed;
}

std::shared_ptr<RemoteVersion> RemoteVersion::Clone() const {
    return std::make_shared<RemoteVersion>(*this);
}

std::string RemoteVersion::ToString() const {
    try {
        return System::Json::Serialize(*this, true);
    } catch (...) {
        return TypeName;
    }
}
