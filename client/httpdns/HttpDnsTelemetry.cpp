/*
 * Routes DNS reports to one process-wide sink. The two report calls fetch the current sink from
 * Sink() and forward their arguments unchanged; Set and Reset swap it. The default sink looks up
 * the ReportManager at each report, so it can be installed before that manager exists, and a
 * report made while there is none is dropped.
 */
#include "client/httpdns/HttpDnsTelemetry.h"

#include "client/report/ReportManager.h"
#include "foundation/manager/ManagerBuilder.h"

namespace CustomSdk {

namespace {

class ReportManagerTelemetry final : public IHttpDnsTelemetry {
public:
    void DoDns(bool result, float time, const std::string& host, const std::string& ip,
               const std::string& err) override {
        if (auto manager = ManagerBuilder::Get<Manager::ReportManager>()) manager->DoDns(result, time, host, ip, err);
    }
    void DoHttpDns(bool result, float time, const std::string& host, const std::string& ip, const std::string& err,
                   const std::string& sessionId) override {
        if (auto manager = ManagerBuilder::Get<Manager::ReportManager>()) {
            manager->DoHttpDns(result, time, host, ip, err, sessionId);
        }
    }
};

// Built on first use, so a report from another file's static initialiser still finds a sink.
std::shared_ptr<IHttpDnsTelemetry>& Sink() {
    static std::shared_ptr<IHttpDnsTelemetry> s_Sink = std::make_shared<ReportManagerTelemetry>();
    return s_Sink;
}

} // namespace

void HttpDnsTelemetry::DoDns(bool result, float time, const std::string& host, const std::string& ip,
                             const std::string& err) {
    // A copy, so the sink outlives this call even if it calls Set or Reset itself.
    std::shared_ptr<IHttpDnsTelemetry> sink = Sink();
    sink->DoDns(result, time, host, ip, err);
}

void HttpDnsTelemetry::DoHttpDns(bool result, float time, const std::string& host, const std::string& ip,
                                 const std::string& err, const std::string& sessionId) {
    std::shared_ptr<IHttpDnsTelemetry> sink = Sink();
    sink->DoHttpDns(result, time, host, ip, err, sessionId);
}

void HttpDnsTelemetry::Set(std::shared_ptr<IHttpDnsTelemetry> sink) {
    Sink() = sink ? std::move(sink) : std::make_shared<ReportManagerTelemetry>();
}

void HttpDnsTelemetry::Reset() {
    Set(nullptr);
}

} // namespace CustomSdk
