#pragma once
// Launch::UpdateHotFilesState: downloads the changed content files that
// CheckHotUpdateState found, then commits the new content.
//
// Entering shows the "updating" tip and measures the bytes still missing
// (each file's size less its partial file). In SDK mode the device must have
// room for them (else the "storage_not_enough" alert, whose button asks
// again). Over mobile data more than CARRIER_DATA_UPDATE_BYTES_LIMIT bytes
// need the user's go-ahead. The batch then runs on the resumable downloader
// (ZUZUvezeverev, HTTP-DNS results when the mode is on) with the progress
// bar showing "{0}%({1}MB/{2}MB){3}/s".
//
// Every file's MD5 is checked on the downloader's workers before anything is
// moved into place, so a bad download never replaces a good file. On success
// the list is saved first and the version record last: the version record is
// the commit marker, so a stop in between makes the next start check again.
// Then the assets are prepared, telemetry's version reset, memory collected
// and the launch goes on to GotoLuaState. A failed or stalled batch leaves
// the saved list and record alone and shows the "net_abnormal" alert, whose
// button downloads again (resuming the partial files) without HTTP-DNS and
// without the storage and mobile-data questions. Main thread only.

#include "startup/launch/LaunchState.h"

#include "client/download/DownloadFile.h"
#include "client/download/ZUZUvezeverev.h"
#include "client/httpdns/HttpDnsResult.h"
#include "kiln/engine/NetworkReachability.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Launch {

class UpdateHotFilesState : public LaunchState {
    FSMING_TYPE_NAME(UpdateHotFilesState, "Launch.UpdateHotFilesState")

public:
    // Bytes that may be fetched over mobile data without asking.
    static constexpr int64_t CARRIER_DATA_UPDATE_BYTES_LIMIT = 5242880;
    static constexpr int64_t kBytesPerMiB = 1024 * 1024;

    // Launcher text keys.
    static constexpr const char* kUpdatingKey = "updating";
    static constexpr const char* kHintKey = "hint";
    static constexpr const char* kStorageNotEnoughKey = "storage_not_enough";
    static constexpr const char* kUpdateKey = "update";
    static constexpr const char* kWifiPromptKey = "wifi_update_prompting";
    static constexpr const char* kNetAbnormalKey = "net_abnormal";
    static constexpr const char* kConfirmKey = "confirm";

    static constexpr const char* kProgressFormat = "{0}%({1}MB/{2}MB){3}/s";
    static constexpr const char* kSaveCatchLog = "UpdateHotFilesState.SaveHotInfo, Exception:{0}";

    using FileList = std::vector<std::shared_ptr<Networking::DownloadFile>>;

    UpdateHotFilesState();
    ~UpdateHotFilesState() override;

    void Enter(std::string hotFilesInfo, FileList downloadFiles);

    // Bytes still missing: each file's size less its partial file's length
    // (measured once per file; `measureAgain` forgets earlier measurements).
    static int64_t RemainingBytes(const FileList& files, bool measureAgain);
    // MiB for the storage question, rounded up.
    static int32_t NeededMiB(int64_t bytes);
    static bool NeedsCarrierPrompt(int64_t remainingBytes, KilnEngine::NetworkReachability reachability);
    // "wifi_update_prompting" filled with the MiB to two decimals (ties to even).
    static std::string CarrierPromptText(int64_t remainingBytes);
    // The bar's text: whole percent, received and total MB, speed per second.
    static std::string ProgressText(int64_t received, int64_t total, int64_t bytesPerSecond);

private:
    void CheckStorage();
    void CheckCarrierData();
    void StartDownload(bool httpDnsMode);
    void Download(const std::vector<std::string>& webAddr,
                  const std::vector<std::shared_ptr<CustomSdk::HttpDnsResult>>& dnsResults);
    void OnProgress(const Networking::DownloadProgressChangedEventArgs& e);
    void OnCompleted(const Networking::DownloadCompletedEventArgs& e);
    void Commit();
    void ShowFailureAlert();
    void Unsubscribe();

    std::string m_HotFilesInfo;
    FileList m_DownloadFiles;
    int64_t m_RemainingBytes = 0;
    int64_t m_TotalBytes = 0;
    std::unique_ptr<Networking::ZUZUvezeverev> m_Downloader;
    Networking::DownloadCompletedEventHandler m_CompletedHandler;
    Networking::DownloadProgressChangedEventHandler m_ProgressHandler;
    // Answers of an earlier start (a DNS answer after a retry) are dropped.
    uint64_t m_Serial = 0;
};

} // namespace Launch
