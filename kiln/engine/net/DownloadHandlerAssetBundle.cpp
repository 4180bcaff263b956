/*
 * Turns the collected body into an asset bundle when the transfer completes, then hands it out
 * through the request's handler.
 */
#include "kiln/engine/net/DownloadHandlerAssetBundle.h"

#include "kiln/engine/net/WebRequest.h"

namespace KilnEngine::Networking {

void DownloadHandlerAssetBundle::OnCompleteContent() {
    m_Bundle = AssetBundle::LoadFromMemory(m_Data);
    // The bundle keeps what it needs; the download copy can go.
    ReleaseData();
    // By now the bytes are released for a refused bundle too, so only the error remains.
    if (!m_Bundle) SetError("DownloadHandlerAssetBundle: the data from '" + m_Url + "' is not a loadable asset bundle");
}

Ref<AssetBundle> DownloadHandlerAssetBundle::GetContent(const WebRequest& request) {
    // A request with no handler, or one of another type, yields an empty reference.
    auto handler = std::dynamic_pointer_cast<DownloadHandlerAssetBundle>(request.downloadHandler());
    return handler ? handler->assetBundle() : Ref<AssetBundle>{};
}

} // namespace KilnEngine::Networking
