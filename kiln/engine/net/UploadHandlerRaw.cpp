/*
 * Holds upload bytes behind a shared pointer to constant data, so handler and transfer can use one
 * buffer without copying.
 */
#include "kiln/engine/net/UploadHandlerRaw.h"

#include "kiln/base/Exceptions.h"

namespace KilnEngine::Networking {

UploadHandlerRaw::UploadHandlerRaw(std::vector<uint8_t> data)
    : m_Data(std::make_shared<const std::vector<uint8_t>>(std::move(data))) {}

UploadHandlerRaw::UploadHandlerRaw(std::string_view data)
    : m_Data(std::make_shared<const std::vector<uint8_t>>(data.begin(), data.end())) {}

UploadHandlerRaw::UploadHandlerRaw(std::shared_ptr<const std::vector<uint8_t>> data) : m_Data(std::move(data)) {}

const std::vector<uint8_t>& UploadHandlerRaw::data() const noexcept {
    // Stands in when the pointer is null, after Dispose or when null was passed in, so callers can
    // test data().empty() without a null check.
    static const std::vector<uint8_t> s_Empty;
    return m_Data ? *m_Data : s_Empty;
}

void UploadHandlerRaw::set_contentType(std::string value) {
    // Checked before assigning, so a refused value leaves the earlier type in place.
    if (value.find_first_of("\r\n") != std::string::npos)
        throw System::ArgumentException("UploadHandlerRaw.contentType: a line break is not allowed in a header value");
    m_ContentType = value.empty() ? kDefaultContentType : std::move(value);
}

} // namespace KilnEngine::Networking
