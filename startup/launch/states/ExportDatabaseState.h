#pragma once
// Launch::ExportDatabaseState: on mobile builds, makes the packaged content
// count as the current content on a first start and whenever the installed
// application's version differs from the saved version record's.
//
// When a saved record of this application version (or of the CDN mapping
// version) and the saved list exist, nothing is exported. Otherwise the
// "components_exporting" tip shows and the packaged "files.bin" and
// "version.bin" are read at the same time (single attempts): the list is
// saved as the saved hot-update list (gunzipped; plain text with an error
// log), then, once both are in, the record, with app_ver set to the CDN
// version name, as the saved version record (the record last, so a stop in
// between exports again at the next start). A list that can't be trusted counts as unreadable. When
// either read fails both saved items are cleared, so the next check fetches
// the whole list. Then, in update mode, ReqPrimaryConfState; otherwise the
// saved record becomes the current one and the launch goes to GotoLuaState.
// Main thread only.

#include "startup/launch/LaunchState.h"

#include "foundation/config/RemoteVersion.h"

#include <cstdint>
#include <memory>
#include <string>

namespace KilnEngine::Networking {
class WebRequest;
}

namespace Launch {

class ExportDatabaseState : public LaunchState {
    FSMING_TYPE_NAME(ExportDatabaseState, "Launch.ExportDatabaseState")

public:
    static constexpr int32_t kNotFinished = -1;
    static constexpr int32_t kSucceeded = 0;
    static constexpr int32_t kFailed = 1;

    static constexpr const char* kExportingKey = "components_exporting";
    static constexpr const char* kPlainListLog = "ExportDatabaseState.ExportHotInfoFile>使用了旧版未压缩的files.bin";
    static constexpr const char* kParseFailedText = "TryFromJson failed, content:";
    static constexpr const char* kRefusedListText = "ExportDatabaseState.ExportHotInfoFile> refused list: ";
    static constexpr const char* kSaveFailedText = "ExportDatabaseState, save failed: ";

    // Single attempts of the packaged reads.
    static constexpr int kRequestTimeoutMillis = 4000;
    static constexpr int kReadWriteTimeoutMillis = 6000;
    static constexpr int kRetryCount = 1;
    static constexpr int kRetryIntervalMs = 0;

    ExportDatabaseState();

    void Enter();

    // Whether the saved record and list already stand for this installation.
    static bool IsExported();

    int32_t HotInfoFileExportResult() const noexcept { return m_HotInfoFileExportResult; }
    int32_t VersionFileExportResult() const noexcept { return m_VersionFileExportResult; }

private:
    void ExportHotInfoFile();
    void ExportVersionFile();
    void OnHotInfoFile(const std::shared_ptr<KilnEngine::Networking::WebRequest>& request, double startSeconds);
    void OnVersionFile(const std::shared_ptr<KilnEngine::Networking::WebRequest>& request, double startSeconds);
    // Goes on once both reads are in.
    void TryGoOn();
    void GoOn();

    int32_t m_HotInfoFileExportResult = kNotFinished;
    int32_t m_VersionFileExportResult = kNotFinished;
    // The packaged record, held until the list is saved.
    std::shared_ptr<RemoteVersion> m_ExportedVersion;
    uint64_t m_Serial = 0;
};

} // namespace Launch
