#pragma once
// The outcome of one await, recorded as the awaiter sees it: the value, or the
// error with its codes when it is an SDK error (-1 for any other exception).

#include "sdk/core/Awaiter.h"
#include "sdk/core/IAwaitable.h"
#include "sdk/core/NativeEx.h"

#include <cstdint>
#include <exception>
#include <memory>
#include <optional>
#include <string>

namespace InProcessTestSupport {

template <class T>
struct Outcome {
    bool done = false;
    std::optional<T> value;
    std::exception_ptr error;
    int32_t code = 0;
    int32_t subCode = 0;
    std::string subMsg;
};

template <class T>
std::shared_ptr<Outcome<T>> StartAwait(const std::shared_ptr<Brenn::Base::Api::IAwaitable<T>>& awaitable) {
    auto outcome = std::make_shared<Outcome<T>>();
    awaitable->Await(Brenn::Base::Api::Awaiter::Create<T>(
        [outcome](const T& value) {
            outcome->done = true;
            outcome->value = value;
        },
        [outcome](std::exception_ptr error) {
            outcome->done = true;
            outcome->error = error;
            try {
                std::rethrow_exception(error);
            } catch (const Brenn::Base::NativeEx& e) {
                outcome->code = e.Code;
                outcome->subCode = e.SubCode;
                outcome->subMsg = e.SubMsg.value_or("");
            } catch (...) {
                outcome->code = -1;
            }
        },
        Brenn::Base::Api::Awaiter::AwaiterFlags::OneChance));
    return outcome;
}

} // namespace InProcessTestSupport
