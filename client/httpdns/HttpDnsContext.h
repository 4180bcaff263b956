#pragma once
// CustomSdk::HttpDnsContext: one resolution in flight. The resolution
// source and the time-out timer both complete it; completions may come
// from any thread and each queues Call on DelegateManager. The first Call
// takes the callback, the native callback and the timer out and delivers;
// later ones still report to telemetry (NeedReport stays set) but deliver
// to nobody.

#include "client/httpdns/HttpDnsResult.h"
#include "client/httpdns/IHttpDnsNativeCallback.h"
#include "foundation/timing/Timer.h"

#include <cstdint>
#include <exception>
#include <memory>
#include <string>
#include <vector>

namespace CustomSdk {

class IHttpDnsService;

class HttpDnsContext : public std::enable_shared_from_this<HttpDnsContext> {
public:
    static constexpr const char* TypeName = "CustomSdk.HttpDnsContext";

    // Taken out by the first completion.
    HttpDnsResultCallback Callback;
    std::shared_ptr<IHttpDnsNativeCallback> NativeCallback;
    std::string Host;
    bool NeedReport = false;
    // The service that made the context; reports nothing once it is gone.
    std::weak_ptr<IHttpDnsService> Owner;
    // Tick counter at the start.
    int32_t StartMillis = 0;
    // The effective time-out.
    int32_t TimeoutMillis = 0;
    // Taken out by the first completion. Weak: the running timer (held by the
    // timer manager) keeps the context alive, never the other way round, so a
    // resolution pending at shutdown leaves no cycle behind.
    std::weak_ptr<Timing::Timer> TimeoutTimer;

    // Any thread: queues the completion for the main thread.
    void Complete(bool ok, std::string err, std::vector<std::string> ips);
    // Any thread: completes as a failure with the error's full text.
    void Exception(const std::exception_ptr& error);
    void Exception(std::string fullText);

    // Milliseconds of the process's monotonic clock (System::Clock, so a
    // fake clock drives it); wraps as a 32-bit tick counter does.
    static int32_t TickCount();

private:
    void Call(bool ok, const std::string& err, const std::vector<std::string>& ips);
    static void Report(const HttpDnsResult& ret, const std::shared_ptr<IHttpDnsService>& owner);
};

} // namespace CustomSdk
