/*
 * Plays a scripted list of steps for one await, turning each into a message queued on the
 * simulated SDK. Run sends the steps that precede the outcome and then starts the real operation,
 * whose callbacks arrive in Receive. The first outcome lets Advance continue from where it
 * stopped. Callbacks may come on other threads, so m_Next, m_HadOutcome and m_Inner are accessed
 * under m_Lock, while messages are queued outside it.
 */
#include "sdk/bridge/simulated/AwaitSession.h"

#include "sdk/bridge/simulated/NativeCodec.h"
#include "sdk/bridge/simulated/NativeObject.h"

#include <array>

namespace Wendal::Platform::Simulated {

namespace {

using Cross::Api::Boxed;

// The implementation's handle as the native handle holds it, read when "cancel" comes.
class ForwardingHandle : public Brenn::Base::Api::IDisposable {
public:
    explicit ForwardingHandle(std::function<std::shared_ptr<Brenn::Base::Api::IDisposable>()> inner)
        : m_Inner(std::move(inner)) {}
    void Cancel() override {
        // The getter yields null until OnSubscribe has delivered a handle; a cancel before that
        // does nothing.
        if (auto inner = m_Inner()) inner->Cancel();
    }
    bool IsCanceled() override {
        auto inner = m_Inner();
        return inner && inner->IsCanceled();
    }

private:
    std::function<std::shared_ptr<Brenn::Base::Api::IDisposable>()> m_Inner;
};

} // namespace

void SimulatedNativeSdk::AwaitSession::Run(const NativeObject& awaitable) {
    // Must precede the invoke below, which may report its outcome before it returns. With the
    // order Subscribe, Outcome, Release, this sends Subscribe and leaves m_Next at 1; the outcome
    // then sends the other two.
    Advance(std::nullopt);
    // Relies on the value type's first method being the await and that method's first parameter
    // being the awaiter; front() needs both lists to be non-empty.
    const Cross::Api::MethodInfo& await = awaitable.ValueType->Methods().front();
    Boxed awaiter = await.Parameters.front()->Implement(shared_from_this());
    std::array<Boxed, 1> arguments = {std::move(awaiter)};
    await.Invoke(awaitable.Value, arguments);
}

Boxed SimulatedNativeSdk::AwaitSession::Receive(std::string_view operation, std::span<const Boxed> arguments) {
    std::shared_ptr<SimulatedNativeSdk> sdk = m_Sdk.lock();
    if (!sdk) return {};
    if (operation == "OnSubscribe") {
        std::lock_guard<std::mutex> guard(m_Lock);
        // Only stores the handle; the "onSubscribe" message comes from the scripted Subscribe
        // step.
        if (!arguments.empty()) m_Inner = arguments[0].As<std::shared_ptr<Brenn::Base::Api::IDisposable>>();
        return {};
    }
    Message outcome{1, m_AwaiterRef, operation == "OnSuccess" ? "onSuccess" : "onError", Codec(sdk).EncodeAll(arguments)};
    bool first;
    {
        std::lock_guard<std::mutex> guard(m_Lock);
        // Testing and setting under one lock lets just one of two concurrent outcomes drive the
        // script.
        first = !m_HadOutcome;
        m_HadOutcome = true;
    }
    if (first) {
        Advance(outcome);
    } else {
        sdk->QueueCall(outcome.Ref, outcome.FuncName, outcome.Params);
    }
    return {};
}

void SimulatedNativeSdk::AwaitSession::Advance(const std::optional<Message>& outcome) {
    std::shared_ptr<SimulatedNativeSdk> sdk = m_Sdk.lock();
    if (!sdk) return;
    while (true) {
        AwaitStep step;
        {
            std::lock_guard<std::mutex> guard(m_Lock);
            if (m_Next >= m_Order.size()) return;
            step = m_Order[m_Next];
            // Returns before m_Next moves, so the next Advance resumes at this same step.
            if (step == AwaitStep::Outcome && !outcome) return;
            ++m_Next;
        }
        switch (step) {
        case AwaitStep::Subscribe: {
            // The handle keeps the session: a cancel may come after the operation is done with it.
            std::shared_ptr<AwaitSession> session = shared_from_this();
            // Returns a copy of the pointer and drops the lock, so Cancel runs unlocked and may
            // call back into Receive.
            auto handle = std::make_shared<ForwardingHandle>([session]() -> std::shared_ptr<Brenn::Base::Api::IDisposable> {
                std::lock_guard<std::mutex> guard(session->m_Lock);
                return session->m_Inner;
            });
            std::array<Boxed, 1> handleArgument = {
                Boxed::Of<std::shared_ptr<Brenn::Base::Api::IDisposable>>(std::move(handle))};
            sdk->QueueCall(m_AwaiterRef, "onSubscribe", Codec(sdk).EncodeAll(handleArgument));
            break;
        }
        case AwaitStep::Outcome: sdk->QueueCall(outcome->Ref, outcome->FuncName, outcome->Params); break;
        case AwaitStep::Release: sdk->QueueRelease(m_AwaiterRef); break;
        }
    }
}

} // namespace Wendal::Platform::Simulated
