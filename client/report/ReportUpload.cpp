#include "client/report/ReportUpload.h"

#include "client/networking/HttpHelper.h"

#include <utility>

namespace Manager::ReportUpload {

ReportManager::UploadFunction ViaHttpHelper() {
    return [](const std::string& url, int32_t requestTimeoutMillis, int32_t readWriteTimeoutMillis,
              std::function<void(bool)> done) {
        // Only success or failure counts; the answer's body is not read.
        Networking::HttpHelper::Report(
            url,
            [done = std::move(done)](const Networking::HttpResult& result) {
                if (done) done(result.OK);
            },
            requestTimeoutMillis, readWriteTimeoutMillis, false);
    };
}

} // namespace Manager::ReportUpload
