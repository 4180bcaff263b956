/*
 * Supplies the foundation's seams with implementations backed by the engine's web request, the
 * download manager, the HTTP helper and the report manager. Install hands one adapter object to
 * each seam and Reset undoes that. The adapters keep no state beyond a running GET, and those that
 * need a manager look it up on each call, so they can be installed before it exists. Results reach
 * callers in two ways: a plain GET is polled through its request object, while archive fetches
 * answer through a callback.
 */
#include "client/ClientServices.h"

#include "client/networking/HttpHelper.h"
#include "client/report/ReportManager.h"
#include "client/web/KWRManager.h"
#include "foundation/config/seams/HttpDnsSetup.h"
#include "foundation/config/seams/ReportAddress.h"
#include "foundation/seams/ArchiveFetch.h"
#include "foundation/seams/CatchLog.h"
#include "foundation/seams/WebGet.h"

#include "kiln/engine/net/DownloadHandler.h"
#include "kiln/engine/net/WebRequest.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

using KilnEngine::Networking::WebRequest;
using KilnEngine::Networking::WebRequestResult;

// Must not be empty, because fetch callers read an empty error text as success.
constexpr const char* kNoRequestError = "the web request could not be made";

// Both tests have to pass: a Success result that still carries an error text counts as a failure.
bool Succeeded(const WebRequest& request) {
    return request.result() == WebRequestResult::Success && request.error().empty();
}

// One GET of the engine's web request, polled by its owner each frame;
// released (and aborted while running) with it.
class EngineWebGetRequest final : public Foundation::Seams::IWebGetRequest {
public:
    explicit EngineWebGetRequest(std::shared_ptr<WebRequest> request) : m_Request(std::move(request)) {}
    // A running request is aborted before it is disposed; a finished one is only disposed. The
    // pointer is not checked because Get returns before building this object when there is no
    // request.
    ~EngineWebGetRequest() override {
        if (!m_Request->isDone()) m_Request->Abort();
        m_Request->Dispose();
    }

    bool IsDone() const override { return m_Request->isDone(); }
    // The leading :: reaches the free function above; without it the name finds this member, which
    // takes no argument.
    bool Succeeded() const override { return m_Request->isDone() && ::Succeeded(*m_Request); }
    std::string Text() const override {
        // While the request is running or after it failed, this returns the error text instead of
        // a body, so callers must test Succeeded before using it as content.
        if (!Succeeded()) return m_Request->error();
        auto handler = m_Request->downloadHandler();
        return handler ? handler->text() : std::string();
    }
    std::string Error() const override { return m_Request->error(); }

private:
    std::shared_ptr<WebRequest> m_Request;
};

class EngineWebGet final : public Foundation::Seams::IWebGet {
public:
    std::unique_ptr<Foundation::Seams::IWebGetRequest> Get(const std::string& url, int timeoutSeconds) override {
        std::shared_ptr<WebRequest> request = WebRequest::Get(url);
        // The caller gets null here and has to check for it before polling.
        if (!request) return nullptr;
        // Negative timeouts are raised to 0, so -5 is sent as 0 and 30 stays 30.
        request->set_timeout(timeoutSeconds > 0 ? timeoutSeconds : 0);
        request->SendWebRequest();
        return std::make_unique<EngineWebGetRequest>(std::move(request));
    }
};

class WebRequestArchiveFetch final : public Foundation::Seams::IArchiveFetch {
public:
    void Get(const std::string& url, const Foundation::Seams::ArchiveFetchOptions& options,
             const BytesCallback& callback) override {
        KilnEngine::Ref<Manager::KWRManager> manager = Networking::HttpHelper::KwrMgr();
        if (!manager) {
            // This answer comes before Get returns, so callers must be ready for the callback to
            // run inside their own call.
            if (callback) callback(kNoRequestError, {});
            return;
        }
        // The lambda copies the callback, since the caller's reference need not last until the
        // download ends.
        manager->Get(
            url,
            [callback](std::shared_ptr<WebRequest> request) {
                if (!callback) return;
                if (request && Succeeded(*request)) {
                    auto handler = request->downloadHandler();
                    callback(std::string(), handler ? handler->data() : std::vector<uint8_t>());
                } else {
                    callback(ErrorOf(request), {});
                }
            },
            options.requestTimeoutMillis, options.readWriteTimeoutMillis, options.retryCount, options.retryIntervalMs);
    }

    void DownloadFile(const std::string& url, const std::string& path,
                      const Foundation::Seams::ArchiveFetchOptions& options, const FileCallback& callback) override {
        KilnEngine::Ref<Manager::KWRManager> manager = Networking::HttpHelper::KwrMgr();
        if (!manager) {
            if (callback) callback(kNoRequestError);
            return;
        }
        manager->DownloadFile(
            url, path,
            [callback](std::shared_ptr<WebRequest> request) {
                if (!callback) return;
                // Only the error text is reported; the content itself goes to the given path.
                callback(request && Succeeded(*request) ? std::string() : ErrorOf(request));
            },
            options.requestTimeoutMillis, options.readWriteTimeoutMillis, options.retryCount, options.retryIntervalMs);
    }

private:
    // A failure always carries a text: empty means success to the caller.
    static std::string ErrorOf(const std::shared_ptr<WebRequest>& request) {
        if (!request) return kNoRequestError;
        if (!request->error().empty()) return request->error();
        // Reached when the result is not Success but the request has no text of its own; the url
        // keeps the message from being empty.
        return "request failed, url:" + request->url();
    }
};

class FacadeHttpDnsSetup final : public Foundation::Seams::IHttpDnsSetup {
public:
    void InitHttpDns() override { Networking::HttpHelper::InitHttpDns(); }
};

class TelemetryReportAddress final : public Foundation::Seams::IReportAddress {
public:
    void SetReportUrl(const std::optional<std::string>& url) override {
        KilnEngine::Ref<Manager::ReportManager> manager = Networking::HttpHelper::ReportMgr();
        // Without a manager the address is dropped, not kept for later, so the manager has to
        // exist before this is called.
        if (manager) manager->set_ReportUrl(url);
    }
};

// Any thread may report; the telemetry discards caught failures.
class TelemetryCatchLog final : public Foundation::Seams::ICatchLog {
public:
    void DoCatchLog(const std::string& message) override { Manager::ReportManager::DoCatchLog(message); }
};

} // namespace

void ClientServices::Install() {
    Foundation::Seams::WebGet::Set(std::make_shared<EngineWebGet>());
    Foundation::Seams::ArchiveFetch::Set(std::make_shared<WebRequestArchiveFetch>());
    Foundation::Seams::HttpDnsSetup::Set(std::make_shared<FacadeHttpDnsSetup>());
    Foundation::Seams::ReportAddress::Set(std::make_shared<TelemetryReportAddress>());
    Foundation::Seams::CatchLog::Set(std::make_shared<TelemetryCatchLog>());
}

// Mirrors Install line by line; a seam added there needs its reset here, or its adapter outlives
// the test that installed it.
void ClientServices::Reset() {
    Foundation::Seams::WebGet::Reset();
    Foundation::Seams::ArchiveFetch::Reset();
    Foundation::Seams::HttpDnsSetup::Reset();
    Foundation::Seams::ReportAddress::Reset();
    Foundation::Seams::CatchLog::Reset();
}
