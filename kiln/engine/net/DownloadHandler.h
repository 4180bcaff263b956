#pragma once
// Download handlers: where a web request puts the body it receives.
//
// The request feeds the handler on the main thread while it polls the
// transfer: ReceiveData with each piece of the body, then exactly one of
// CompleteContent (the transfer succeeded: a handler that turns bytes into
// something - a file, a texture, a bundle - does it now) or AbortContent
// (the transfer failed, was aborted or answered an error status). A handler
// that can't take the data sets its error; the request then ends with
// WebRequestResult::DataProcessingError and that text.
//
// DownloadHandler itself keeps the body in memory (DownloadHandlerBuffer is
// the engine's name for it); data() and text() read it. The body of an error
// answer is kept too, for the error text servers put there.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace KilnEngine::Networking {

class DownloadHandler {
public:
    DownloadHandler() = default;
    virtual ~DownloadHandler() = default;
    DownloadHandler(const DownloadHandler&) = delete;
    DownloadHandler& operator=(const DownloadHandler&) = delete;

    // The body received so far (empty for handlers that don't keep it).
    const std::vector<uint8_t>& data() const noexcept { return m_Data; }
    // data() as UTF-8 text, a leading byte-order mark left out.
    std::string text() const;
    // True once CompleteContent or AbortContent ran.
    bool isDone() const noexcept { return m_Done; }
    // Why the handler refused the data; empty when it did not.
    const std::string& error() const noexcept { return m_Error; }

    // Frees what the handler holds (a file handler closes and, unless it
    // completed, drops its partial file).
    virtual void Dispose();

    // Engine side, called by the request.
    // Expected body size from the answer's headers (0 when not given).
    virtual void ReceiveContentLength(uint64_t length) { (void)length; }
    // False stops the transfer (set the error first).
    virtual bool ReceiveData(std::span<const uint8_t> chunk);
    // One of the two ends the handler's part; later calls do nothing.
    void CompleteContent();
    void AbortContent();
    // Whether the body of an error answer (status 400 and above) should be
    // handed over; a file handler keeps error pages out of its file.
    virtual bool WantsErrorBody() const { return true; }

protected:
    virtual void OnCompleteContent() {}
    virtual void OnAbortContent() {}
    void SetError(std::string error) { m_Error = std::move(error); }
    void ReleaseData();

    std::vector<uint8_t> m_Data;

private:
    bool m_Done = false;
    std::string m_Error;
};

// The in-memory handler under its engine name.
class DownloadHandlerBuffer : public DownloadHandler {};

} // namespace KilnEngine::Networking
