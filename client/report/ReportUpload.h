#pragma once
// The telemetry's default upload: HttpHelper::Report with HTTP-DNS off.

#include "client/report/ReportManager.h"

namespace Manager::ReportUpload {

ReportManager::UploadFunction ViaHttpHelper();

} // namespace Manager::ReportUpload
