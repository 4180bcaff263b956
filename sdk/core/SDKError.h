#pragma once
// The in-process services' errors: a NativeEx with a free-text payload. Each
// typed error (errors/*.h) is an SDKError made by named factories with fixed
// codes and messages.
//
// Wrapping rule: SDKError(c, inner) with an SDK error as `inner` makes the
// inner error's code the sub-code, its message the sub-message, and inherits
// its trace id, so a failure passed up through several layers keeps the
// lowest layer's trace id. A main code still 0 afterwards becomes
// main.business.common.unknown_error.

#include "sdk/core/NativeEx.h"

#include <concepts>
#include <cstdint>
#include <exception>
#include <optional>
#include <string>

namespace Quillon::BrennSDK::Native::Server::Sverror {

class SDKError;

template <class T>
concept HasTextForm = requires(const T& object) {
    { object.ToString() } -> std::convertible_to<std::string>;
};

// What an SDK error is made from: a text (its message), exactly a 32-bit code,
// another SDK error or NativeEx (copied), or any other object (by its text form).
class ErrorDescription {
public:
    enum class Kind { Null, Text, Code, Error, Object };

    // No description at all; the error keeps its empty fields.
    ErrorDescription() noexcept = default;
    ErrorDescription(std::nullptr_t) noexcept {}
    ErrorDescription(std::string text) : m_Kind(Kind::Text), m_Text(std::move(text)) {}
    // A null pointer is no description.
    ErrorDescription(const char* text);
    // Exactly a 32-bit integer; other integer types are objects, not codes.
    template <class T>
        requires std::same_as<T, int32_t>
    ErrorDescription(T code) : m_Kind(Kind::Code), m_Code(code) {}
    ErrorDescription(const Brenn::Base::NativeEx& error);
    // An SDK error or NativeEx inside is copied; any other exception is an
    // object whose text form is "Type: message". An empty pointer is no description.
    ErrorDescription(const std::exception_ptr& error);
    // Any other object, by its text form.
    template <class T>
        requires(HasTextForm<T> && !std::derived_from<T, Brenn::Base::NativeEx>)
    ErrorDescription(const T& object) : ErrorDescription(Object(std::string(object.ToString()))) {}

    static ErrorDescription Object(std::string textForm);

    Kind GetKind() const noexcept { return m_Kind; }

private:
    friend class SDKError;

    Kind m_Kind = Kind::Null;
    std::optional<std::string> m_Text;
    int32_t m_Code = 0;
    // Copied fields of an error description.
    std::optional<std::string> m_SubMsg;
    std::optional<std::string> m_TraceId;
    int32_t m_SubCode = 0;
    bool m_IsSdkError = false;
    std::optional<std::string> m_Payload;
};

class SDKError : public Brenn::Base::NativeEx {
public:
    // Payload of an error made from an object that is no known description.
    static constexpr const char* UnknownObjectPayload = "未知异常";

    explicit SDKError(const ErrorDescription& c);
    SDKError(const ErrorDescription& c, const std::exception_ptr& e);

    // Fills the still empty error from a description; a missing trace id
    // becomes a fresh random identifier.
    void CommentCreat(const ErrorDescription& c);

    // "code=…,msg=…,subCode=…,subMsg=…,traceId=…", null texts as empty.
    std::string GetDescription() const;

    void SetPayload(std::optional<std::string> str) { payload = std::move(str); }

    const char* TypeName() const noexcept override { return "Quillon.BrennSDK.Native.Server.Sverror.SDKError"; }

    std::optional<std::string> payload;
};

} // namespace Quillon::BrennSDK::Native::Server::Sverror
