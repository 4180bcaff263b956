#include "kiln/engine/net/UploadHandlerRaw.h"

#include "kiln/base/Exceptions.h"

namespace KilnEngine::Networking {

void UploadHandlerRaw::set_contentType(std::string value) {
    if (value.find_first_of("\r\n") != std::string::npos)
        throw System::ArgumentException("UploadHandlerRaw.contentType: a line break is not allowed in a header value");
    m_ContentType = value.empty() ? kDefaultContentType : std::move(value);
}

} // namespace KilnEngine::Networking
