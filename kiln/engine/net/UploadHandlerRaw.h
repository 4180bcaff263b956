#pragma once
// UploadHandlerRaw: the body a web request sends, kept as given, with its
// content type (sent as the Content-Type header). The bytes are shared with
// a transfer in flight, so disposing the handler early never pulls them
// from under it.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace KilnEngine::Networking {

class UploadHandlerRaw {
public:
    static constexpr const char* kDefaultContentType = "application/octet-stream";

    explicit UploadHandlerRaw(std::vector<uint8_t> data);
    explicit UploadHandlerRaw(std::string_view data);
    // Shares bytes that are sent more than once (retries) without copies.
    explicit UploadHandlerRaw(std::shared_ptr<const std::vector<uint8_t>> data);

    const std::vector<uint8_t>& data() const noexcept;
    const std::shared_ptr<const std::vector<uint8_t>>& sharedData() const noexcept { return m_Data; }
    // kDefaultContentType until set; empty sets the default again. A value
    // with a line break (header injection) is a System::ArgumentException.
    const std::string& contentType() const noexcept { return m_ContentType; }
    void set_contentType(std::string value);

    // Lets go of the body (a transfer in flight keeps its share).
    void Dispose() { m_Data.reset(); }

private:
    std::shared_ptr<const std::vector<uint8_t>> m_Data;
    std::string m_ContentType = kDefaultContentType;
};

} // namespace KilnEngine::Networking
