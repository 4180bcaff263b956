#pragma once
// Marlo.SdkAssetPackService: only the holder of the platform's asset-pack
// service; it offers no operation and is not visible to Lua.

#include "sdk/facades/ISdkService.h"
#include "sdk/facades/SdkService.h"

#include "sdk/core/services/IAssetPackService.h"

namespace Marlo {

class SdkAssetPackService : public ISdkService {
protected:
    SdkService<Quillon::BrennSDK::Services::IAssetPackService>& Service() { return m_Service; }

private:
    SdkService<Quillon::BrennSDK::Services::IAssetPackService> m_Service;
};

} // namespace Marlo
