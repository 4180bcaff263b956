#pragma once
// Launch::CheckHotUpdateState: decides whether content files must be
// downloaded, and which.
//
// The check is skipped (assets prepared, then GotoLuaState) when the local
// CDN version is newer than the record's app_ver, or when a saved version
// record and the saved list exist and the remote hot_ver equals the saved
// one or is "-1". Otherwise the list "files.bin" of the remote hot version
// is fetched from every sorted web address at once (HTTP-DNS as
// AppConst::HttpDnsMode says); with a public key in the boot configuration
// its signature "files.bin.sig" is fetched the same way at the same time and
// must match the list's bytes as served.
//
// The list (gzip, or plain text with an error log) is compared with the saved
// one (HotFileListDiff): files that left it are deleted from the patch folder,
// changed and new ones are handed to UpdateHotFilesState with the list text.
// With nothing to download the new list is saved (the folder now matches it;
// the version record stays, so the next start checks again) and the launch
// goes on to GotoLuaState.
//
// A failed fetch, a missing or bad signature, and a list that can't be
// trusted (malformed, or naming a file outside the patch folder) all end in
// the alert whose one button fetches again without HTTP-DNS; the reason goes
// to the catch log. Main thread only.

#include "startup/launch/LaunchState.h"

#include "client/networking/HttpResult.h"
#include "foundation/config/RemoteVersion.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace Launch {

class CheckHotUpdateState : public LaunchState {
    FSMING_TYPE_NAME(CheckHotUpdateState, "Launch.CheckHotUpdateState")

public:
    // Launcher text keys.
    static constexpr const char* kHintKey = "hint";
    static constexpr const char* kNetAbnormalKey = "net_abnormal";
    static constexpr const char* kConfirmKey = "confirm";
    // A remote hot version that means "no hot update".
    static constexpr const char* kSkipHotVersion = "-1";

    static constexpr const char* kPlainListLog = "CheckHotUpdateState.ReqHotInfoFile> 使用了旧版非压缩的files.bin文件:";
    static constexpr const char* kRequestErrorCatchLog = "CheckHotUpdateState.ReqHotInfoFile error:";
    static constexpr const char* kRefusedListCatchLog = "CheckHotUpdateState.ReqHotInfoFile, refused list:";
    static constexpr const char* kSignatureCatchLog = "CheckHotUpdateState.ReqHotInfoFile, refused signature:";
    static constexpr const char* kDeleteCatchLog = "CheckHotUpdateState.TryGetDownloadFiles, Exception:{0}";
    static constexpr const char* kSaveListCatchLog = "CheckHotUpdateState.SaveHotInfo, Exception:{0}";
    static constexpr const char* kSavedListLog = "CheckHotUpdateState.TryGetDownloadFiles> the saved list is ignored: ";

    void Enter();

    // Whether the record lets the launcher go on without a check (the skip
    // rules above; a null record counts as nothing to check against).
    static bool CanSkipCheck(const std::shared_ptr<RemoteVersion>& remote);
    // The server path of the list of a hot version:
    // "client/<branch>/<platform folder>/<cdn version>/<hotVer>/files.bin".
    // System::ArgumentException for a version that can't name a folder.
    static std::string HotInfoFilePath(const std::optional<std::string>& hotVer);

private:
    struct Answers;

    void SkipCheck();
    void ReqHotInfoFile(bool httpDnsMode);
    void OnAnswers(const Answers& answers);
    // Reports why the list can't be used and shows the retry alert.
    void RefuseList(const char* catchLog, const std::string& reason, const std::string& url);
    void ShowRetryAlert();
    void SaveHotInfo(const std::string& text);

    // Answers of an earlier request (before a retry or a new entry) are dropped.
    uint64_t m_RequestSerial = 0;
};

} // namespace Launch
