#pragma once
// DownloadHandlerTexture: keeps the body and, when the transfer succeeded,
// decodes it (PNG) into a new Texture2D, readable or not as asked. Bytes
// that are not a valid PNG within the texture limits fail the request with
// a DataProcessingError.

#include "kiln/engine/Ref.h"
#include "kiln/engine/assets/Texture2D.h"
#include "kiln/engine/net/DownloadHandler.h"

namespace KilnEngine::Networking {

class WebRequest;

class DownloadHandlerTexture : public DownloadHandler {
public:
    explicit DownloadHandlerTexture(bool readable = true) : m_Readable(readable) {}

    bool readable() const noexcept { return m_Readable; }
    // The decoded texture; null until the transfer succeeded, and null when
    // decoding failed.
    Ref<Texture2D> texture() const { return m_Texture; }

    // The texture of a request whose handler is a DownloadHandlerTexture,
    // else null.
    static Ref<Texture2D> GetContent(const WebRequest& request);

protected:
    void OnCompleteContent() override;

private:
    bool m_Readable;
    Ref<Texture2D> m_Texture;
};

} // namespace KilnEngine::Networking
