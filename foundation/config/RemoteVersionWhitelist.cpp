// RemoteVersion::IsWhitelistTesting, apart from the record: the whitelist
// and the SDK switch are AppConst's, and AppConst holds version records, so
// the record itself (RemoteVersion.cpp) stays below AppConst and this test
// above it.

#include "foundation/config/RemoteVersion.h"

#include "foundation/config/AppConst.h"
#include "foundation/config/seams/SdkDeviceId.h"
#include "kiln/engine/Application.h"
#include "kiln/engine/SystemInfo.h"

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
