#pragma once
// The one libcurl multi handle behind every WebRequest, advanced once per
// frame by an update hook of the frame loop (main thread). Requests in
// flight are known by raw pointer: a request leaves the pump in its
// destructor, so the pump never keeps a request alive.
//
// The frame hook is put back on every start, because an engine reset drops
// every hook (tests reset between cases).

#include <cstddef>
#include <memory>

namespace KilnEngine::Networking {
class WebRequest;
}

namespace KilnEngine::Networking::detail {

class WebRequestPump {
public:
    // Most connections kept open to one host at a time; further transfers
    // to it wait for a free one.
    static constexpr long kMaxConnectionsPerHost = 16;

    // Hands a prepared transfer to libcurl. False (nothing added) when
    // libcurl refuses it.
    static bool Start(WebRequest& request, void* easyHandle);
    // A request that failed before its transfer: it finishes in the next
    // pump, never inside the call that sent it.
    static void FinishLater(const std::shared_ptr<WebRequest>& request);
    // Takes the transfer out (abort, dispose, destruction); nothing when it
    // is not in flight.
    static void Stop(WebRequest& request, void* easyHandle);

    // True while libcurl runs its callbacks (requests can't leave then).
    static bool InPerform() noexcept;
    static size_t ActiveCount();

    // One step: advance every transfer, then finish those that ended.
    static void PumpOnce();

    // The shared libcurl handle for the connection cache and set-up.
    static void* Multi();

    static void ResetForTests();
};

} // namespace KilnEngine::Networking::detail
