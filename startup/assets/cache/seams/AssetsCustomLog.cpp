/*
 * Passes each message to a single shared sink, which starts as the telemetry one and can be
 * swapped through Set.
 */
#include "startup/assets/cache/seams/AssetsCustomLog.h"

#include "client/report/ReportManager.h"
#include "foundation/manager/ManagerBuilder.h"

namespace Assets::Seams {

namespace {

class TelemetryCustomLog final : public IAssetsCustomLog {
public:
    void DoCustomLog(const std::string& message) override {
        // Looked up on every call, so a component that appears later is still found; with none,
        // the message is dropped.
        KilnEngine::Ref<Manager::ReportManager> report = ManagerBuilder::Get<Manager::ReportManager>();
        if (report) report->DoCustomLog(message);
    }
};

std::shared_ptr<IAssetsCustomLog>& Installed() {
    static std::shared_ptr<IAssetsCustomLog> s_Sink = std::make_shared<TelemetryCustomLog>();
    return s_Sink;
}

} // namespace

void AssetsCustomLog::DoCustomLog(const std::string& message) {
    // The local copy keeps the sink alive if Set replaces it during the call.
    std::shared_ptr<IAssetsCustomLog> sink = Installed();
    sink->DoCustomLog(message);
}

void AssetsCustomLog::Set(std::shared_ptr<IAssetsCustomLog> sink) {
    Installed() = sink ? std::move(sink) : std::make_shared<TelemetryCustomLog>();
}

void AssetsCustomLog::Reset() {
    Set(nullptr);
}

} // namespace Assets::Seams
