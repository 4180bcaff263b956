#pragma once
// DownloadHandlerAssetBundle: collects the body and, when the transfer
// succeeded, opens it as an asset bundle (AssetBundle::LoadFromMemory, which
// logs its own error for a bundle it refuses). A refused bundle fails the
// request with a DataProcessingError. The downloaded bytes are freed once
// the bundle is open, so data() is empty afterwards.

#include "kiln/engine/Ref.h"
#include "kiln/engine/assets/AssetBundle.h"
#include "kiln/engine/net/DownloadHandler.h"

#include <string>

namespace KilnEngine::Networking {

class WebRequest;

class DownloadHandlerAssetBundle : public DownloadHandler {
public:
    explicit DownloadHandlerAssetBundle(std::string url = {}) : m_Url(std::move(url)) {}

    // The bundle; null until the transfer succeeded, and null when it was
    // refused.
    Ref<AssetBundle> assetBundle() const { return m_Bundle; }

    static Ref<AssetBundle> GetContent(const WebRequest& request);

protected:
    void OnCompleteContent() override;

private:
    std::string m_Url;
    Ref<AssetBundle> m_Bundle;
};

} // namespace KilnEngine::Networking
