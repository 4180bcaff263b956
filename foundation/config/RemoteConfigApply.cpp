// RemoteConfig::ToRemoteConf, apart from the record: making a record the
// current configuration needs AppConst, which holds records, so the record
// itself (RemoteConfig.cpp) stays below AppConst and this step above it.

#include "foundation/config/RemoteConfig.h"

#include "foundation/config/AppConst.h"
#include "foundation/config/seams/HttpDnsSetup.h"
#include "foundation/config/seams/ReportAddress.h"
#include "kiln/engine/Application.h"
#include "kiln/engine/Debug.h"

#include <algorithm>
#include <exception>

namespace {

bool IsNullOrEmpty(const std::optional<std::string>& text) {
    return !text || text->empty();
}

} // namespace

void RemoteConfig::ToRemoteConf() {
    const std::shared_ptr<RemoteConfig> current = AppConst::RemoteConf();
    if (current && IsNullOrEmpty(bug_report_url)) bug_report_url = current->bug_report_url;

    if (sdk_mode && !KilnEngine::Application::isEditor()) {
        develop_mode = false;
    } else {
        pay_mode = false;
        sdk_mode = false;
    }
    report_mode = report_mode && !IsNullOrEmpty(bug_report_url);

    download_nospeed_timeout_millis = std::max(download_nospeed_timeout_millis, kMinDownloadNoSpeedTimeoutMillis);
    download_request_timeout_millis = std::max(download_request_timeout_millis, kMinDownloadRequestTimeoutMillis);
    download_readwrite_timeout_millis =
        std::max(download_readwrite_timeout_millis, kMinDownloadReadWriteTimeoutMillis);

    AppConst::HttpDnsMode = AppConst::HttpDnsMode && sdk_mode;

    std::shared_ptr<RemoteConfig> self = weak_from_this().lock();
    if (!self) self = std::make_shared<RemoteConfig>(*this);
    AppConst::set_RemoteConf(std::move(self));

    // The configuration is in place either way; a failing service must not undo it.
    try {
        Foundation::Seams::HttpDnsSetup::InitHttpDns();
    } catch (...) {
        KilnEngine::Debug::LogException(std::current_exception());
    }
    try {
        Foundation::Seams::ReportAddress::SetReportUrl(AppConst::ReportMode() ? AppConst::BugReportURL()
                                                                              : std::nullopt);
    } catch (...) {
        KilnEngine::Debug::LogException(std::current_exception());
    }
}
