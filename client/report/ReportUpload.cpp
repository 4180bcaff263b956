#include "client/report/ReportUpload.h"

namespace Manager::ReportUpload {

ReportManager::UploadFunction ViaHttpHelper() {
    return [](const std::string&, int32_t, int32_t, std::function<void(bool)> done) {
        if (done) done(false);
    };
}

} // namespace Manager::ReportUpload
