#pragma once
// ThreadUnzipper: extracts a whole zip archive into a folder on one pool
// worker that reads the entries front to back, while a progress bar and a
// text label follow the work on the main thread. The archive comes from a
// file, from the packaged streaming assets (fetched by URL into memory), or
// from bytes already read.
//
// The callback (may be null) gets (success, message) exactly once: at once
// on the calling thread for failures found before any work starts,
// otherwise on the main thread (a DelegateManager drain) after the worker has
// finished. The first failed entry ends the extraction; files written before
// it stay. Entries whose target would lie outside the destination are
// refused as failures, and a damaged entry leaves no file behind.
//
// Start extractions on the main thread. One extraction at a time per
// instance is the intended use; one started while another runs gets its own
// widgets and counters, and the properties follow the latest.

#include "foundation/zipping/BackgroundUnzipper.h"
#include "foundation/zipping/UnzipCallback.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace Zipping {

class ThreadUnzipper : public BackgroundUnzipper {
public:
    static constexpr size_t CopyBufferSize = 2048;

    ThreadUnzipper();
    ~ThreadUnzipper();

    // .NET number format of the percentage in the label ("0.0"); taken when an extraction starts.
    const std::string& PercentFormat() const;
    void set_PercentFormat(std::string value);
    // The archive's length in bytes, set when an extraction starts. Main thread, as the rest.
    int64_t TotalBytes() const;
    // Bytes written so far by the latest extraction.
    int64_t UnzippedBytes() const;
    // The widgets of the running extraction; null once it has finished.
    SliderRef ProgressBar() const;
    TextRef ProgressText() const;

    void Unzip(const std::string& archiveFileName, const std::string& destinationDirectoryName,
               const UnzipCallback& callback, const SliderRef& progressBar, const TextRef& progressTxt);
    // An archive among the packaged streaming assets, named relative to that folder.
    void UnzipStreamingAssets(const std::string& archiveFileName, const std::string& destinationDirectoryName,
                              const UnzipCallback& callback, const SliderRef& progressBar,
                              const TextRef& progressTxt);

private:
    class Core;
    // Kept by running work too, so an instance may go away mid-extraction.
    std::shared_ptr<Core> m_Core;
};

} // namespace Zipping
