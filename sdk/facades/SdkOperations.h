#pragma once
// The operation templates every facade operation is built on, parameterised
// by its failure label, the shape of its callback and its neutral value, so a
// facade is a table of one-line operations.
//
// Callback values travel as a tuple: a callback of codes first takes
// (code, subCode, values...), one of codes last (values..., code, subCode).
//
// Awaited operations: the platform's awaitable is awaited with a one-chance
// awaiter whose handlers only post to the main-thread queue; the posted
// action answers (0, 0, values) or, after SdkHelper.CatchFailure, (code,
// subCode, neutral). A failure while starting answers at once after
// SdkHelper.CatchException. A success whose value cannot be converted (the
// platform delivered nothing where a value is read) answers (-1, -1, neutral)
// after a CatchFailure line instead of throwing inside the queue's drain.
// Exceptions of the script's callback are not caught.

#include "sdk/facades/SdkHelper.h"

#include "foundation/manager/DelegateManager.h"
#include "foundation/manager/ManagerBuilder.h"
#include "sdk/core/Awaiter.h"
#include "sdk/core/IAwaitable.h"

#include "kiln/base/Delegate.h"
#include "kiln/base/Exceptions.h"

#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>

namespace Marlo {

// Where the codes stand in a callback; None for callbacks without codes.
enum class CodesAt { First, Last, None };

namespace Operations {

template <CodesAt Where, class Callback, class Values>
void Answer(const Callback& callback, int code, int subCode, const Values& values) {
    if (callback.IsNull()) return;
    if constexpr (Where == CodesAt::First) std::apply(callback, std::tuple_cat(std::make_tuple(code, subCode), values));
    else if constexpr (Where == CodesAt::Last) std::apply(callback, std::tuple_cat(values, std::make_tuple(code, subCode)));
    else std::apply(callback, values);
}

// The null service of a lookup that found nothing, as the failure it is.
template <class T>
std::shared_ptr<T> Require(std::shared_ptr<T> service, const char* interfaceName) {
    if (!service) throw System::NullReferenceException(std::string("no ") + interfaceName + " service");
    return service;
}

// The listener variant: a handler for the platform whose every call posts one
// answer (answer(callback, args...) when the callback is set).
template <class... A, class Callback, class AnswerFn>
System::Action<A...> PostEach(Callback callback, AnswerFn answer) {
    return System::Action<A...>([callback, answer](A... args) {
        DelegateManager::Add(System::Action<>([callback, answer, args...] {
            if (callback) answer(callback, args...);
        }));
    });
}

// Makes sure the queue's component exists, so posted actions drain.
inline void EnsureMainThreadQueue() { (void)ManagerBuilder::Get<DelegateManager>(); }

// The synchronous template: the body's value, or `failure` after
// CatchException. The label may be text or a function giving it (for labels
// that show out values as they stand at the failure).
template <class Label, class V, class Body>
V Sync(const Label& label, V failure, Body&& body) {
    try {
        return body();
    } catch (...) {
        if constexpr (std::is_invocable_v<const Label&>) SdkHelper::CatchException(label(), std::current_exception());
        else SdkHelper::CatchException(std::string(label), std::current_exception());
        return failure;
    }
}

template <class Label, class Body>
void SyncVoid(const Label& label, Body&& body) {
    try {
        body();
    } catch (...) {
        if constexpr (std::is_invocable_v<const Label&>) SdkHelper::CatchException(label(), std::current_exception());
        else SdkHelper::CatchException(std::string(label), std::current_exception());
    }
}

} // namespace Operations

// How delivered errors are reported: telemetry and warning (the rule), or
// the catch log only (the gateway's own failures).
enum class DeliveredErrors { Reported, Caught };

template <CodesAt Where, class R, class Callback, class Values>
struct AsyncCall {
    // The call while no outcome has come; Take hands it out once, to the
    // first outcome (or a failing start), from whichever thread.
    class CallSlot {
    public:
        explicit CallSlot(std::shared_ptr<const AsyncCall> call) : m_Call(std::move(call)) {}
        std::shared_ptr<const AsyncCall> Take() {
            std::lock_guard<std::mutex> guard(m_Lock);
            return std::move(m_Call);
        }

    private:
        std::mutex m_Lock;
        std::shared_ptr<const AsyncCall> m_Call;
    };

    std::string Label{};
    Callback Done{};
    Values Neutral{};
    // Values of a success; nothing when the delivered value cannot be read.
    std::function<std::optional<Values>(const R&)> Convert{};
    // Work that belongs to a success, run in the posted action before the
    // answer; its failure is logged and the answer still follows.
    std::function<void(const R&)> BeforeAnswer{};
    DeliveredErrors Errors = DeliveredErrors::Reported;
    // The label of a failure while starting, when it differs from Label.
    std::string StartLabel{};

    using Start = std::function<std::shared_ptr<Brenn::Base::Api::IAwaitable<R>>()>;

    void Run(const Start& start) const {
        // The platform keeps the awaiter as long as it likes (for ever, when
        // it never answers): its handlers reach the call through a slot that
        // the first outcome empties, so a call that ended holds nothing.
        auto slot = std::make_shared<CallSlot>(std::make_shared<const AsyncCall>(*this));
        std::exception_ptr startError;
        try {
            Operations::EnsureMainThreadQueue();
            std::shared_ptr<Brenn::Base::Api::IAwaitable<R>> awaitable = start();
            if (!awaitable) throw System::NullReferenceException(Label + ": the platform gave no operation");
            awaitable->Await(Brenn::Base::Api::Awaiter::Create<R>(
                [slot](const R& result) {
                    if (auto call = slot->Take())
                        DelegateManager::Add(System::Action<>([call, result] { call->Succeed(result); }));
                },
                [slot](std::exception_ptr error) {
                    if (auto call = slot->Take())
                        DelegateManager::Add(System::Action<>([call, error] { call->Fail(error); }));
                },
                Brenn::Base::Api::Awaiter::AwaiterFlags::OneChance));
        } catch (...) {
            startError = std::current_exception();
        }
        // A start that throws after its awaitable delivered has answered already.
        if (startError && slot->Take()) {
            int code = 0;
            int subCode = 0;
            SdkHelper::CatchException(StartLabel.empty() ? Label : StartLabel, startError, code, subCode);
            Operations::Answer<Where>(Done, code, subCode, Neutral);
        }
    }

    // Posted actions, on the main thread.
    void Succeed(const R& result) const {
        std::optional<Values> values;
        try {
            values = Convert ? Convert(result) : std::optional<Values>(Values{});
        } catch (...) {
            Fail(std::current_exception());
            return;
        }
        if (!values) {
            Fail(std::make_exception_ptr(
                System::NullReferenceException(Label + ": the platform reported success without a value")));
            return;
        }
        if (BeforeAnswer) {
            try {
                BeforeAnswer(result);
            } catch (...) {
                SdkHelper::CatchException(Label, std::current_exception());
            }
        }
        Operations::Answer<Where>(Done, 0, 0, *values);
    }

    void Fail(const std::exception_ptr& error) const {
        int code = 0;
        int subCode = 0;
        if (Errors == DeliveredErrors::Reported) SdkHelper::CatchFailure(Label, error, code, subCode);
        else SdkHelper::CatchException(Label, error, code, subCode);
        Operations::Answer<Where>(Done, code, subCode, Neutral);
    }
};

} // namespace Marlo
