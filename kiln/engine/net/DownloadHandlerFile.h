#pragma once
// DownloadHandlerFile: writes the body into a file as it arrives, keeping
// nothing in memory.
//
// - A new file (append false) is written next to its target as
//   "<path>.part" and renamed over the target once the transfer succeeded;
//   a failed, aborted or refused transfer removes the partial file and
//   leaves whatever was at the target untouched.
// - Append (true) adds the body to the end of the file (made when missing)
//   as it comes, for resumed downloads; what arrived before a failure stays.
// - The body of an error answer (status 400 and above) is never written.
// The constructor opens the file and throws System::IOException (with the
// path and the reason) when it can't: an empty path, a folder, a missing
// parent folder, no permission. data() and text() are always empty.

#include "kiln/engine/net/DownloadHandler.h"

#include <string>

namespace KilnEngine::Networking {

class DownloadHandlerFile : public DownloadHandler {
public:
    static constexpr const char* kPartSuffix = ".part";

    explicit DownloadHandlerFile(std::string path, bool append = false);
    ~DownloadHandlerFile() override;

    const std::string& path() const noexcept { return m_Path; }
    bool append() const noexcept { return m_Append; }
    // Bytes written by this handler.
    uint64_t writtenBytes() const noexcept { return m_Written; }

    void Dispose() override;
    bool ReceiveData(std::span<const uint8_t> chunk) override;
    bool WantsErrorBody() const override { return false; }

protected:
    void OnCompleteContent() override;
    void OnAbortContent() override;

private:
    void CloseFile();
    // The file being written: the part file, or the target when appending.
    std::string WritePath() const;

    std::string m_Path;
    bool m_Append;
    int m_Fd = -1;
    uint64_t m_Written = 0;
};

} // namespace KilnEngine::Networking
