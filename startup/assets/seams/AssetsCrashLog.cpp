/*
 * Hands crash records to one shared sink, by default the telemetry component, until Set installs
 * another.
 */
#include "startup/assets/seams/AssetsCrashLog.h"

#include "client/report/ReportManager.h"
#include "foundation/manager/ManagerBuilder.h"

namespace Assets::Seams {

namespace {

class TelemetryCrashLog final : public IAssetsCrashLog {
public:
    void DoCrashLog(const std::string& message, const std::string& stackTrace) override {
        // Fetched anew for each record instead of being cached; when no component is found, the
        // record is dropped without an error.
        KilnEngine::Ref<Manager::ReportManager> report = ManagerBuilder::Get<Manager::ReportManager>();
        if (report) report->DoCrashLog(message, stackTrace);
    }
};

std::shared_ptr<IAssetsCrashLog>& Installed() {
    static std::shared_ptr<IAssetsCrashLog> s_Sink = std::make_shared<TelemetryCrashLog>();
    return s_Sink;
}

} // namespace

void AssetsCrashLog::DoCrashLog(const std::string& message, const std::string& stackTrace) {
    std::shared_ptr<IAssetsCrashLog> sink = Installed();
    sink->DoCrashLog(message, stackTrace);
}

void AssetsCrashLog::Set(std::shared_ptr<IAssetsCrashLog> sink) {
    // The holder is never left null, so DoCrashLog needs no check before its call.
    Installed() = sink ? std::move(sink) : std::make_shared<TelemetryCrashLog>();
}

void AssetsCrashLog::Reset() {
    Set(nullptr);
}

} // namespace Assets::Seams
