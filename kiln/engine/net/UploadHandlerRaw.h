#pragma once
// UploadHandlerRaw: the body a web request sends, kept as given, with its
// content type (sent as the Content-Type header).

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace KilnEngine::Networking {

class UploadHandlerRaw {
public:
    static constexpr const char* kDefaultContentType = "application/octet-stream";

    explicit UploadHandlerRaw(std::vector<uint8_t> data) : m_Data(std::move(data)) {}
    explicit UploadHandlerRaw(std::string_view data) : m_Data(data.begin(), data.end()) {}

    const std::vector<uint8_t>& data() const noexcept { return m_Data; }
    // kDefaultContentType until set; empty sets the default again. A value
    // with a line break (header injection) is a System::ArgumentException.
    const std::string& contentType() const noexcept { return m_ContentType; }
    void set_contentType(std::string value);

    // Frees the body.
    void Dispose() {
        m_Data.clear();
        m_Data.shrink_to_fit();
    }

private:
    std::vector<uint8_t> m_Data;
    std::string m_ContentType = kDefaultContentType;
};

} // namespace KilnEngine::Networking
