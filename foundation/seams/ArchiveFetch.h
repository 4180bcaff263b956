#pragma once
// Fetching an archive by URL for the background unzippers: into memory (GET)
// or into a file. The web request manager of the client layer installs the
// real fetch; until then every request fails at once with
// kNotAvailableError, so callers run their failure path instead of waiting.
//
// Callbacks run on the main thread, exactly once per request; an empty error
// text means success.

#include "kiln/base/Delegate.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Foundation::Seams {

// Time-outs and attempts of one request, as the web request manager takes them.
struct ArchiveFetchOptions {
    int requestTimeoutMillis = 0;
    int readWriteTimeoutMillis = 0;
    // 0 or less: until success.
    int retryCount = 1;
    int retryIntervalMs = 0;
};

class IArchiveFetch {
public:
    // (error text, body)
    using BytesCallback = System::Action<std::string, std::vector<uint8_t>>;
    // (error text)
    using FileCallback = System::Action<std::string>;

    virtual ~IArchiveFetch() = default;
    virtual void Get(const std::string& url, const ArchiveFetchOptions& options, const BytesCallback& callback) = 0;
    virtual void DownloadFile(const std::string& url, const std::string& path, const ArchiveFetchOptions& options,
                              const FileCallback& callback) = 0;
};

class ArchiveFetch {
public:
    static constexpr const char* kNotAvailableError = "archive fetch is not available";

    // Main thread. Shared, so a Set during a request keeps the old fetch alive.
    static std::shared_ptr<IArchiveFetch> Current();
    // Null goes back to the default that fails every request.
    static void Set(std::shared_ptr<IArchiveFetch> fetch);
    static void Reset();
};

} // namespace Foundation::Seams
