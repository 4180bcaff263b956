#pragma once
// The plain web GET that the server clock needs (the HTTP step wires a real
// one). A request starts when it is made and is polled once per frame on the
// main thread; destroying it releases it (and aborts it when still running).
// Until a real client is installed every request fails at once, so callers
// run their failure path instead of waiting forever.

#include <memory>
#include <string>

namespace Foundation::Seams {

class IWebGetRequest {
public:
    virtual ~IWebGetRequest() = default;
    virtual bool IsDone() const = 0;
    // Meaningful once done: a response with a success status.
    virtual bool Succeeded() const = 0;
    // The response body (success) or the failure text (network, HTTP status, time-out).
    virtual std::string Text() const = 0;
    virtual std::string Error() const = 0;
};

class IWebGet {
public:
    virtual ~IWebGet() = default;
    // Starts a GET; may return null when the request can't be made.
    virtual std::unique_ptr<IWebGetRequest> Get(const std::string& url, int timeoutSeconds) = 0;
};

class WebGet {
public:
    static constexpr const char* kNotAvailableError = "web GET is not available";

    static IWebGet& Current();
    // Null goes back to the default that fails every request.
    static void Set(std::shared_ptr<IWebGet> client);
    static void Reset();
};

} // namespace Foundation::Seams
