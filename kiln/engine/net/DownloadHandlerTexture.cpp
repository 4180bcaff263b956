/*
 * Decodes a finished download into a texture, and turns a decoding failure into a handler error.
 */
#include "kiln/engine/net/DownloadHandlerTexture.h"

#include "kiln/base/Exceptions.h"
#include "kiln/engine/assets/PngCodec.h"
#include "kiln/engine/net/WebRequest.h"

namespace KilnEngine::Networking {

void DownloadHandlerTexture::OnCompleteContent() {
    try {
        KilnEngine::detail::RgbaImage image = KilnEngine::detail::PngCodec::Decode(m_Data);
        // The 1x1 size is only a placeholder that AdoptPixels replaces. m_Texture is assigned
        // last, so an exception from any step leaves it as it was.
        Ref<Texture2D> texture = Object::Create<Texture2D>(1, 1);
        texture->AdoptPixels(image.width, image.height, std::move(image.pixels), m_Readable);
        m_Texture = texture;
    } catch (const System::Exception& error) {
        SetError(std::string("DownloadHandlerTexture: the data is not a usable image: ") + error.what());
    }
}

Ref<Texture2D> DownloadHandlerTexture::GetContent(const WebRequest& request) {
    auto handler = std::dynamic_pointer_cast<DownloadHandlerTexture>(request.downloadHandler());
    return handler ? handler->texture() : Ref<Texture2D>{};
}

} // namespace KilnEngine::Networking
