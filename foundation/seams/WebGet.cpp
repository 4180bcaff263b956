/*
 * Keeps one web client for the process, never null; the default hands out requests that have
 * already failed.
 */
#include "foundation/seams/WebGet.h"

#include <mutex>

namespace Foundation::Seams {

namespace {

class FailedRequest final : public IWebGetRequest {
public:
    // Done from the start, so a polling caller leaves its wait at the first check and then finds
    // Succeeded false.
    bool IsDone() const override { return true; }
    bool Succeeded() const override { return false; }
    std::string Text() const override { return {}; }
    std::string Error() const override { return WebGet::kNotAvailableError; }
};

class UnavailableWebGet final : public IWebGet {
public:
    std::unique_ptr<IWebGetRequest> Get(const std::string&, int) override { return std::make_unique<FailedRequest>(); }
};

std::shared_ptr<IWebGet>& Client() {
    static std::shared_ptr<IWebGet> s_Client = std::make_shared<UnavailableWebGet>();
    return s_Client;
}

} // namespace

// A plain reference, which a later Set may leave dangling.
IWebGet& WebGet::Current() {
    return *Client();
}

void WebGet::Set(std::shared_ptr<IWebGet> client) {
    Client() = client ? std::move(client) : std::make_shared<UnavailableWebGet>();
}

void WebGet::Reset() {
    Set(nullptr);
}

} // namespace Foundation::Seams
