#pragma once
// ResumableFileHandler: the package downloader's body receiver. It writes
// the body into the partial file behind `startOffset` bytes already there,
// and looks at the answer before the first byte is written: a server that
// ignored the range (any status but 206) sends the whole file, so the
// partial file is started over from 0 with that body instead of having it
// appended; a 206 whose Content-Range does not start at the offset is
// refused (and the partial file emptied for the next attempt). The partial
// file stays after a failure, for the next attempt to resume.
//
// Length() is the partial file's length as written. Main thread (the web
// request feeds it there).

#include "kiln/engine/net/DownloadHandler.h"

#include <cstdint>
#include <memory>
#include <string>

namespace KilnEngine::Networking {
class WebRequest;
}

namespace Networking {

class ResumableFileHandler : public KilnEngine::Networking::DownloadHandler {
public:
    // Opens (creates) the file; with startOffset 0 it is emptied first.
    // Throws System::IOException with the path and reason.
    ResumableFileHandler(std::string path, int64_t startOffset);
    ~ResumableFileHandler() override;

    // The request whose answer decides how the body continues the file.
    void Attach(const std::shared_ptr<KilnEngine::Networking::WebRequest>& request) { m_Request = request; }

    int64_t Length() const noexcept { return m_Offset; }
    // The body was written from 0 although a range was asked for.
    bool Restarted() const noexcept { return m_Restarted; }

    bool ReceiveData(std::span<const uint8_t> chunk) override;
    bool WantsErrorBody() const override { return false; }
    void Dispose() override;

protected:
    void OnCompleteContent() override;
    void OnAbortContent() override;

private:
    bool Begin();
    void CloseFile();

    std::string m_Path;
    int64_t m_StartOffset;
    int64_t m_Offset;
    int m_Fd = -1;
    bool m_Begun = false;
    bool m_Restarted = false;
    std::weak_ptr<KilnEngine::Networking::WebRequest> m_Request;
};

} // namespace Networking
