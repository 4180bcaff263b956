/*
 * Turns a transfer's options into a libcurl easy handle and collects the answer through callbacks.
 * Configure passes the transfer itself as the callbacks' user pointer, so it must stay at the same
 * address while the handle is in use. During the exchange OnHeader keeps status and headers,
 * OnBody stores or streams the body according to that status, and OnProgress tracks moving bytes.
 * Failures found in OnBody are written to the transfer before libcurl is told to stop. Configure
 * stores the handle and lists in the transfer and frees none of them, even when it returns false.
 */
#include "kiln/base/net/detail/HttpEasySetup.h"

#include "kiln/base/net/HostName.h"

#include <algorithm>
#include <exception>
#include <span>
#include <string_view>

namespace System::Net::detail {

namespace {

constexpr int kFirstFinalStatus = 200;
constexpr int kFirstSuccessStatus = 200;
constexpr int kLastSuccessStatus = 299;

bool IsSuccess(int status) {
    return status >= kFirstSuccessStatus && status <= kLastSuccessStatus;
}

std::string_view Trim(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r' || text.back() == '\n')) {
        text.remove_suffix(1);
    }
    return text;
}

// "HTTP/1.1 206 Partial Content": a new response begins (1xx responses
// come before the final one), so the headers gathered so far are dropped.
void StartResponse(HttpTransfer& transfer, std::string_view line) {
    transfer.response.headers.clear();
    transfer.headersDone = false;
    transfer.reasonPhrase.clear();
    const size_t space = line.find(' ');
    if (space == std::string_view::npos) return;
    std::string_view rest = line.substr(space + 1);
    int status = 0;
    size_t digits = 0;
    // For "206 Partial Content" status grows 2, 20, 206, and the trimmed rest becomes the reason
    // phrase.
    while (digits < rest.size() && digits < 3 && rest[digits] >= '0' && rest[digits] <= '9') {
        status = status * 10 + (rest[digits] - '0');
        ++digits;
    }
    if (digits != 3) return;
    transfer.response.statusCode = status;
    transfer.reasonPhrase = std::string(Trim(rest.substr(digits)));
}

size_t OnHeader(char* buffer, size_t size, size_t count, void* user) {
    auto& transfer = *static_cast<HttpTransfer*>(user);
    const size_t bytes = size * count;
    transfer.lastProgress = HttpTransfer::SteadyClock::now();
    std::string_view line(buffer, bytes);
    if (line.starts_with("HTTP/")) {
        StartResponse(transfer, Trim(line));
        return bytes;
    }
    line = Trim(line);
    if (line.empty()) {
        // A blank line ends a header block. After a 100 it ends only the interim response, so
        // headersDone stays false until a status of 200 or more.
        if (transfer.response.statusCode >= kFirstFinalStatus) transfer.headersDone = true;
        return bytes;
    }
    const size_t colon = line.find(':');
    if (colon == std::string_view::npos || colon == 0) return bytes;
    std::string name(Trim(line.substr(0, colon)));
    std::string value(Trim(line.substr(colon + 1)));
    // value is not moved, so it is still intact for the join below: "a" followed by "b" is kept as
    // "a, b".
    auto [slot, added] = transfer.response.headers.try_emplace(std::move(name), value);
    if (!added) slot->second += ", " + value;
    return bytes;
}

size_t OnBody(char* data, size_t size, size_t count, void* user) {
    auto& transfer = *static_cast<HttpTransfer*>(user);
    const size_t bytes = size * count;
    transfer.lastProgress = HttpTransfer::SteadyClock::now();
    if (transfer.onChunk && IsSuccess(transfer.response.statusCode)) {
        // Starts as false so that a receiver that throws takes the same stop path as one that
        // returns false. No exception may pass through libcurl's C code.
        bool keepGoing = false;
        try {
            keepGoing = transfer.onChunk(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(data), bytes));
        } catch (const std::exception& error) {
            transfer.failureError = "HttpClient.Send, body receiver failed: " + std::string(error.what()) +
                                    ", url:" + transfer.callerUrl;
        } catch (...) {
            transfer.failureError = "HttpClient.Send, body receiver failed, url:" + transfer.callerUrl;
        }
        if (!keepGoing) {
            transfer.failure = HttpFailure::ReceiverStopped;
            if (transfer.failureError.empty()) {
                transfer.failureError = "HttpClient.Send, body receiver stopped the transfer, url:" + transfer.callerUrl;
            }
            // Returning fewer bytes than were delivered makes libcurl end the transfer with a
            // write error.
            return 0;
        }
    } else {
        const int64_t limit = transfer.options.maxBodyBytes;
        // Tested before appending, so the kept body stays within the limit: with limit 10 and 8
        // bytes held, 3 more fail. A negative limit means none.
        if (limit >= 0 && static_cast<int64_t>(transfer.response.body.size() + bytes) > limit) {
            transfer.failure = HttpFailure::BodyTooLarge;
            transfer.failureError = "HttpClient.Send, response body larger than " + std::to_string(limit) +
                                    " bytes, url:" + transfer.callerUrl;
            return 0;
        }
        transfer.response.body.append(data, bytes);
    }
    transfer.response.bodyBytes += static_cast<int64_t>(bytes);
    return bytes;
}

int OnProgress(void* user, curl_off_t, curl_off_t downNow, curl_off_t, curl_off_t upNow) {
    auto& transfer = *static_cast<HttpTransfer*>(user);
    // libcurl also calls this while nothing moves, so only changed counters may refresh
    // lastProgress; otherwise a stalled transfer would look alive.
    if (downNow != transfer.lastDownBytes || upNow != transfer.lastUpBytes) {
        transfer.lastDownBytes = downNow;
        transfer.lastUpBytes = upNow;
        transfer.lastProgress = HttpTransfer::SteadyClock::now();
    }
    if (!transfer.options.body.empty() && upNow >= static_cast<curl_off_t>(transfer.options.body.size())) {
        transfer.uploadDone = true;
    }
    return 0;
}

bool Append(curl_slist*& list, const std::string& line) {
    curl_slist* grown = curl_slist_append(list, line.c_str());
    // On failure the old list is untouched and still has to be freed, so the pointer must not be
    // overwritten with null.
    if (!grown) return false;
    list = grown;
    return true;
}

bool HasHeader(const HttpRequestOptions& options, std::string_view name) {
    HeaderNameLess less;
    return std::any_of(options.headers.begin(), options.headers.end(), [&](const auto& header) {
        return !less(header.first, name) && !less(name, header.first);
    });
}

} // namespace

bool HttpEasySetup::Configure(HttpTransfer& transfer, std::string& error) {
    const HttpRequestOptions& options = transfer.options;
    CURL* easy = curl_easy_init();
    if (!easy) {
        error = "libcurl could not make a request handle";
        return false;
    }
    transfer.easy = easy;

    bool set = true;
    // After the first refusal further options are skipped and set stays false. curl_easy_setopt is
    // variadic, so each value needs the exact type libcurl expects, hence 0L and the casts.
    auto opt = [&](CURLoption option, auto value) { set = set && curl_easy_setopt(easy, option, value) == CURLE_OK; };
    opt(CURLOPT_PRIVATE, static_cast<void*>(&transfer));
    opt(CURLOPT_URL, options.url.c_str());
    opt(CURLOPT_NOSIGNAL, 1L);
    // Requests by address go straight to that address, never through a proxy.
    opt(CURLOPT_PROXY, "");
    opt(CURLOPT_PROTOCOLS_STR, "http,https");
    // A redirect comes back to the caller as an ordinary 3xx response.
    opt(CURLOPT_FOLLOWLOCATION, 0L);
    // One request per connection at a time, so the per-host limit counts requests.
    opt(CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1));
    opt(CURLOPT_ERRORBUFFER, transfer.errorBuffer);
    opt(CURLOPT_HEADERFUNCTION, &OnHeader);
    opt(CURLOPT_HEADERDATA, static_cast<void*>(&transfer));
    opt(CURLOPT_WRITEFUNCTION, &OnBody);
    opt(CURLOPT_WRITEDATA, static_cast<void*>(&transfer));
    // libcurl calls the progress callback only when NOPROGRESS is off.
    opt(CURLOPT_NOPROGRESS, 0L);
    opt(CURLOPT_XFERINFOFUNCTION, &OnProgress);
    opt(CURLOPT_XFERINFODATA, static_cast<void*>(&transfer));
    if (options.responseTimeoutMs > 0) opt(CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(options.responseTimeoutMs));

    if (options.method == "GET") {
        opt(CURLOPT_HTTPGET, 1L);
    } else if (options.method == "HEAD") {
        opt(CURLOPT_NOBODY, 1L);
    } else {
        if (options.method == "POST") {
            opt(CURLOPT_POST, 1L);
        } else {
            // Replaces only the method word; a body set below would otherwise go out as a POST.
            opt(CURLOPT_CUSTOMREQUEST, options.method.c_str());
        }
        if (options.method == "POST" || !options.body.empty()) {
            // The explicit size lets the body hold zero bytes. libcurl keeps the pointer without
            // copying, so options.body must not change until the transfer ends. An empty POST sets
            // both too, or libcurl would ask its read callback for a body.
            opt(CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(options.body.size()));
            opt(CURLOPT_POSTFIELDS, options.body.data());
        }
    }

    std::string range;
    // 0 and 99 give "0-99"; 100 and -1 give "100-", everything from byte 100 on.
    if (options.rangeFrom >= 0) {
        range = std::to_string(options.rangeFrom) + "-";
        if (options.rangeTo >= 0) range += std::to_string(options.rangeTo);
        opt(CURLOPT_RANGE, range.c_str());
    }

    bool listed = true;
    for (const auto& [name, value] : options.headers) listed = listed && Append(transfer.headerList, name + ": " + value);
    if (!options.hostHeader.empty()) listed = listed && Append(transfer.headerList, "Host: " + options.hostHeader);
    if (!options.contentType.empty()) {
        listed = listed && Append(transfer.headerList, "Content-Type: " + options.contentType);
    }
    // No "100-continue" round trip before a body.
    if (!options.body.empty() && !HasHeader(options, "Expect")) listed = listed && Append(transfer.headerList, "Expect:");
    // libcurl does not copy the list, so it must live as long as the handle uses it.
    if (transfer.headerList) opt(CURLOPT_HTTPHEADER, transfer.headerList);

    curl_blob trustAnchors{};
    if (!options.caCertificatesPem.empty()) {
        trustAnchors.data = const_cast<char*>(options.caCertificatesPem.data());
        trustAnchors.len = options.caCertificatesPem.size();
        // With this flag libcurl takes its own copy of the PEM text, so it does not depend on the
        // options' string afterwards.
        trustAnchors.flags = CURL_BLOB_COPY;
        opt(CURLOPT_CAINFO_BLOB, &trustAnchors);
    }

    if (!options.connectToHost.empty()) {
        // Any host and port of this request: connect to the address instead,
        // same port; the URL's name stays the TLS name.
        listed = listed && Append(transfer.connectTo, "::" + HostName::Bracketed(options.connectToHost) + ":");
        if (transfer.connectTo) opt(CURLOPT_CONNECT_TO, transfer.connectTo);
    }

    if (!listed) {
        error = "out of memory for the request headers";
        return false;
    }
    if (!set) {
        error = "libcurl refused an option of the request";
        return false;
    }
    return true;
}

} // namespace System::Net::detail
