#pragma once
// One "await" of a native awaitable: it awaits the implementation's
// awaitable (which runs the operation again) with an awaiter of its own and
// turns what it hears into messages for the program's awaiter, in the
// scripted order (by default "onSubscribe" with a new handle, the outcome,
// then the awaiter's release). Steps before the first outcome go out when
// the await starts, the rest once the outcome arrives; later outcomes are
// passed on as they come (a one-shot awaiter takes only the first).

#include "sdk/bridge/simulated/SimulatedNativeSdk.h"

#include <cstddef>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace Wendal::Platform::Simulated {

class SimulatedNativeSdk::AwaitSession : public Cross::Api::IErasedReceiver,
                                         public std::enable_shared_from_this<AwaitSession> {
public:
    AwaitSession(std::weak_ptr<SimulatedNativeSdk> sdk, int64_t awaiterRef, std::vector<AwaitStep> order)
        : m_Sdk(std::move(sdk)), m_AwaiterRef(awaiterRef), m_Order(std::move(order)) {}

    void Run(const NativeObject& awaitable);

    Cross::Api::Boxed Receive(std::string_view operation, std::span<const Cross::Api::Boxed> arguments) override;

private:
    // Runs the scripted steps from the next one up to (not including) an
    // outcome when `outcome` is absent, else to the end.
    void Advance(const std::optional<Message>& outcome);

    std::weak_ptr<SimulatedNativeSdk> m_Sdk;
    int64_t m_AwaiterRef;
    std::vector<AwaitStep> m_Order;
    std::mutex m_Lock;
    size_t m_Next = 0;
    bool m_HadOutcome = false;
    // The implementation's own handle, which the native handle forwards "cancel" to.
    std::shared_ptr<Brenn::Base::Api::IDisposable> m_Inner;
};

} // namespace Wendal::Platform::Simulated
