/*
 * Enter either goes straight to SkipCheck or starts ReqHotInfoFile, whose callbacks gather the
 * list and, if needed, its signature in one shared Answers object. Once that object is complete,
 * OnAnswers takes it through signature check, decoding, parsing and comparison, and only then
 * touches the patch folder. From there control leaves for UpdateHotFilesState with the downloads,
 * or for GotoLuaState through SkipCheck. Failures on the way end in ShowRetryAlert, which leads
 * back to ReqHotInfoFile. m_RequestSerial ties the callbacks to the request that made them.
 */
#include "startup/launch/states/CheckHotUpdateState.h"

#include "client/networking/HttpHelper.h"
#include "client/report/ReportManager.h"
#include "foundation/config/AppConst.h"
#include "foundation/config/BootDbc.h"
#include "foundation/manager/SaveManager.h"
#include "foundation/seams/CatchLog.h"
#include "kiln/base/Exceptions.h"
#include "kiln/base/Format.h"
#include "kiln/engine/Debug.h"
#include "startup/launch/HotFileListDiff.h"
#include "startup/launch/HotFileListParser.h"
#include "startup/launch/HotFileListPaths.h"
#include "startup/launch/HotListSignature.h"
#include "startup/launch/UpdateHelper.h"
#include "startup/launch/seams/AssetsPreparation.h"
#include "startup/launch/states/GotoLuaState.h"
#include "startup/launch/states/UpdateHotFilesState.h"

#include <exception>
#include <span>
#include <vector>

namespace Launch {

namespace {

using KilnEngine::Debug;
using KilnEngine::Ref;
using Manager::ReportManager;
using Networking::HttpResult;

constexpr float kMillisPerSecond = 1000.0f;

// The body as served: the bytes when the request kept them, else the text's.
std::span<const uint8_t> BodyBytes(const HttpResult& result) {
    // The span borrows from the result in both cases, so the result must outlive it.
    if (!result.Data.empty()) return result.Data;
    return {reinterpret_cast<const uint8_t*>(result.Text.data()), result.Text.size()};
}

} // namespace

// The list's answer and, when lists are signed, the signature's.
struct CheckHotUpdateState::Answers {
    // Set before either request is sent; otherwise a list that arrives first would look complete
    // without its signature.
    bool needsSignature = false;
    std::optional<HttpResult> list;
    std::optional<HttpResult> signature;

    // Tells that the answers have arrived, not that they succeeded: a failed fetch fills its
    // optional too, and OnAnswers looks at OK.
    bool Ready() const { return list && (!needsSignature || signature); }
};

bool CheckHotUpdateState::CanSkipCheck(const std::shared_ptr<RemoteVersion>& remote) {
    if (!remote) return true;
    // Tested before the saved state is read, so a newer local version skips the check even with
    // nothing saved.
    if (UpdateHelper::IsLocalAppVerGreaterThan(remote->app_ver, AppConst::GetHotfixCNDVersionName())) return true;
    Manager::SaveManager& saved = *Manager::SaveManager::Instance();
    const std::shared_ptr<RemoteVersion> local = saved.VersionSaved();
    // Without a saved version the check runs, even when the remote hot_ver is "-1".
    if (!local) return false;
    // Two absent versions compare equal. With "11" saved, a remote "12" gives false and forces a
    // check, while "11" or "-1" gives true.
    const bool sameOrNone = remote->hot_ver == local->hot_ver || remote->hot_ver == std::string(kSkipHotVersion);
    return sameOrNone && saved.IsHotInfoFileExists();
}

std::string CheckHotUpdateState::HotInfoFilePath(const std::optional<std::string>& hotVer) {
    return HotFileListPaths::RemoteFilePath(AppConst::GetHotfixCNDVersionName(), hotVer.value_or(std::string()),
                                            AppConst::HotInfoFileName);
}

void CheckHotUpdateState::Enter() {
    Entered(true);
    // The skip path sends no request, so without this step a callback from an earlier entry would
    // still match the serial.
    ++m_RequestSerial;
    const std::shared_ptr<RemoteVersion> remote = AppConst::RemoteVer();
    bool skip = true;
    try {
        skip = CanSkipCheck(remote);
    } catch (...) {
        // Without the saved state there is nothing to compare with: check.
        Debug::LogError("CheckHotUpdateState.Enter, Exception:" + System::DescribeException(std::current_exception()));
        skip = false;
    }
    if (skip) {
        SkipCheck();
    } else {
        ReqHotInfoFile(AppConst::HttpDnsMode);
    }
}

void CheckHotUpdateState::SkipCheck() {
    // The transition sits in the callback handed to Prepare, so it waits for the assets instead of
    // following the call directly.
    Seams::AssetsPreparation::Prepare(Guard<>([this] { Transit<GotoLuaState>(); }));
}

void CheckHotUpdateState::ReqHotInfoFile(bool httpDnsMode) {
    const uint64_t serial = ++m_RequestSerial;
    const std::shared_ptr<RemoteVersion> remote = AppConst::RemoteVer();
    std::string path;
    try {
        path = HotInfoFilePath(remote ? remote->hot_ver : std::nullopt);
    } catch (...) {
        // No request has been sent at this point, so the reason is logged with an empty address.
        RefuseList(kRefusedListCatchLog, System::DescribeException(std::current_exception()), std::string());
        return;
    }
    if (Ref<ReportManager> telemetry = ReportMgr()) telemetry->DoReqHotInfoFileBegin(path);

    // Shared because the callbacks may run after this function has returned, and both must fill
    // the same object.
    auto answers = std::make_shared<Answers>();
    answers->needsSignature = HotListSignature::IsRequired(AppConst::HotFilesPublicKey);
    // Builds one callback per file: false stores the result as the list, true as the signature.
    // They may arrive in either order, and the one that completes the pair starts OnAnswers.
    auto answered = [this, serial, answers](bool signature) {
        return Guard<const HttpResult&>([this, serial, answers, signature](const HttpResult& result) {
            if (serial != m_RequestSerial) return;
            (signature ? answers->signature : answers->list) = result;
            if (!answers->Ready()) return;
            ++m_RequestSerial; // one verdict per request
            OnAnswers(*answers);
        });
    };
    // Copied: an answer inside the call may start a retry that changes the order.
    const std::vector<std::string> webAddr = AppConst::SortedWebAddr();
    Networking::HttpHelper::GetTextParallel(webAddr, path, answered(false), AppConst::HttpRequestTimeoutMillis,
                                            AppConst::HttpReadWriteTimeoutMillis, httpDnsMode);
    // If a newer request took over during the first call, the serial has moved on and this
    // signature would be dropped on arrival, so it isn't requested.
    if (answers->needsSignature && serial == m_RequestSerial) {
        Networking::HttpHelper::GetTextParallel(webAddr, path + HotListSignature::kSignatureSuffix, answered(true),
                                                AppConst::HttpRequestTimeoutMillis,
                                                AppConst::HttpReadWriteTimeoutMillis, httpDnsMode);
    }
}

void CheckHotUpdateState::OnAnswers(const Answers& answers) {
    const HttpResult& result = *answers.list;
    const float seconds = static_cast<float>(result.DurationMillis) / kMillisPerSecond;
    // A view into answers.list, used for both the signature check and decoding, so the two work on
    // identical bytes.
    const std::span<const uint8_t> bytes = BodyBytes(result);
    Ref<ReportManager> telemetry = ReportMgr();
    // Logged whenever there is error text, independent of OK.
    if (!result.Err.empty()) Foundation::Seams::CatchLog::DoCatchLog(kRequestErrorCatchLog + result.Err + "," + result.Url);
    if (telemetry) telemetry->DoDownload(result.OK, seconds, result.Size, result.Host, result.Ip, result.Url);
    if (!result.OK) {
        if (telemetry) telemetry->DoReqHotInfoFileEnd(result.Url, false, seconds, result.Err);
        ShowRetryAlert();
        return;
    }
    // The signature covers the bytes as fetched, so a forged list is refused
    // before it is inflated: a few hundred KB of gzip can claim hundreds of MB.
    if (answers.needsSignature) {
        const HttpResult& signature = *answers.signature;
        // An empty string means accepted. A signature that could not be fetched becomes a refusal
        // reason, so a signed setup never falls back to an unsigned list.
        const std::string refused =
            signature.OK ? HotListSignature::Check(*AppConst::HotFilesPublicKey, bytes, BodyBytes(signature))
                         : "no signature (" + signature.Err + ")";
        if (!refused.empty()) {
            if (telemetry) telemetry->DoReqHotInfoFileEnd(result.Url, false, seconds, refused);
            RefuseList(kSignatureCatchLog, refused, result.Url);
            return;
        }
    }
    HotFileListParser::DecodedText decoded = HotFileListParser::Decode(bytes);
    if (decoded.plain) Debug::LogError(std::string(kPlainListLog) + decoded.gzipError + "\n");
    std::string text = decoded.plain && !result.Text.empty() ? result.Text : std::move(decoded.text);
    // Reports the fetch as successful before the text is parsed; a list refused further down still
    // counts as fetched here. Each path through this method reports the end once.
    if (telemetry) telemetry->DoReqHotInfoFileEnd(result.Url, true, seconds, std::string());

    std::string why;
    std::optional<HotFileList> remoteList = HotFileListParser::TryParse(text, &why);
    if (!remoteList) {
        RefuseList(kRefusedListCatchLog, why, result.Url);
        return;
    }
    std::string patchFolder;
    // Stays empty when the saved list is unreadable, which lets the comparison treat every remote
    // file as new.
    HotFileList localList;
    try {
        patchFolder = AppConst::AppBundlePatchPath();
        std::optional<HotFileList> saved = HotFileListParser::TryParse(Manager::SaveManager::Instance()->HotInfoSaved(), &why);
        // A saved list that can't be read vouches for nothing: every file is fetched, none deleted.
        if (saved) localList = std::move(*saved);
        else Debug::LogWarning(kSavedListLog + why);
    } catch (...) {
        RefuseList(kRefusedListCatchLog, System::DescribeException(std::current_exception()), result.Url);
        return;
    }
    // For example, with a and b saved and a remote list of a changed b and a new c, a is departed
    // while b and c are downloads.
    HotFileListDiff::Result diff =
        HotFileListDiff::Compare(*remoteList, localList, patchFolder, AppConst::GetHotfixCNDVersionName());
    // Must come before the deletion, so that a refused list removes nothing from the patch folder.
    if (!diff.ok()) {
        RefuseList(kRefusedListCatchLog, diff.error, result.Url);
        return;
    }
    // Runs whether or not there are downloads. A failed deletion is logged through the callback
    // and the launch carries on.
    HotFileListDiff::DeleteDeparted(diff.departed, patchFolder, [](const std::string& reason) {
        Foundation::Seams::CatchLog::DoCatchLog(System::Format(kDeleteCatchLog, reason));
    });
    if (!diff.downloads.empty()) {
        // Moves the parsed list away, and the next line does the same with text and the downloads,
        // so none of them may be used afterwards on this branch.
        UpdateHelper::SetPathToHotFileInfo(std::move(*remoteList));
        Transit<UpdateHotFilesState>(std::move(text), std::move(diff.downloads));
        return;
    }
    // Saved here only because no download is pending; saving earlier would record files the folder
    // does not yet hold.
    SaveHotInfo(text);
    SkipCheck();
}

void CheckHotUpdateState::RefuseList(const char* catchLog, const std::string& reason, const std::string& url) {
    Foundation::Seams::CatchLog::DoCatchLog(catchLog + reason + "," + url);
    Debug::LogError(catchLog + reason + "," + url);
    ShowRetryAlert();
}

void CheckHotUpdateState::ShowRetryAlert() {
    // The button calls ReqHotInfoFile rather than Enter, so the skip rules aren't tried again, but
    // the remote version and address order are read afresh.
    UpdateHelper::ShowAlert(BootDbc::GetUILang(kHintKey), BootDbc::GetUILang(kNetAbnormalKey),
                            BootDbc::GetUILang(kConfirmKey), Guard<>([this] { ReqHotInfoFile(false); }), std::nullopt,
                            System::Action<>(), false);
}

void CheckHotUpdateState::SaveHotInfo(const std::string& text) {
    try {
        Manager::SaveManager::Instance()->set_HotInfoSaved(text);
    } catch (...) {
        // The folder matches the list either way; the next check compares again.
        Foundation::Seams::CatchLog::DoCatchLog(System::Format(kSaveListCatchLog, System::DescribeException(std::current_exception())));
    }
}

} // namespace Launch
