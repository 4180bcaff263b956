#pragma once
// Base exception of every platform SDK failure, whichever path served the
// call (the native bridge or the in-process services).
//
// Besides the exception's own text (what(), System::Exception::Message()) it
// carries five public fields. Note that the field `Message` hides the base
// class's Message() inside this family: read the exception text through
// what() or a System::Exception reference.

#include "kiln/base/Exceptions.h"
#include "sdk/core/NativeExData.h"

#include <cstdint>
#include <exception>
#include <optional>
#include <string>
#include <string_view>

namespace Brenn::Base {

class NativeEx : public System::Exception {
public:
    // Text of an error whose cause is not known.
    static constexpr const char* UnknownErrorText = "NativeEx 未知错误";

    // Text "NativeEx 未知错误"; every field zero or null.
    NativeEx();
    // Text and Message are `message`.
    explicit NativeEx(const std::string& message);
    // Text and Message "NativeEx 未知错误", `inner` kept as the inner exception; codes 0.
    explicit NativeEx(std::exception_ptr inner);
    // Text is the data's message; the five fields are copied.
    explicit NativeEx(const NativeExData& nativeExData);

    // Reads the native side's JSON error. Never throws: text that is empty,
    // not JSON, the literal null, not an object, or a member of the wrong type
    // gives NativeEx(caught) with codes 0. Absent, null and unknown members
    // leave their fields at 0 or null. Codes 0 here still mean failure: whoever
    // turns an error into (code, subCode) must not report it as success.
    static NativeEx CreateNativeEx(std::string_view nativeData);

    const std::exception_ptr& InnerException() const noexcept { return m_Inner; }
    const char* TypeName() const noexcept override { return "Brenn.Base.NativeEx"; }

    int32_t Code = 0;
    std::optional<std::string> Message;
    int32_t SubCode = 0;
    std::optional<std::string> SubMsg;
    std::optional<std::string> TraceId;

private:
    std::exception_ptr m_Inner;
};

// The NativeEx inside `error` (any SDK error included), or null. The pointer
// stays valid while `error` (or another exception_ptr to it) lives.
const NativeEx* AsNativeEx(const std::exception_ptr& error) noexcept;

} // namespace Brenn::Base
