/*
 * Fixes the exact text that GetExceptionMessage builds from a context string and a captured
 * exception. SDK errors are spelled out field by field, other standard exceptions give a type name
 * and their text, and anything else gives a fixed phrase. The Thrown helper supplies the
 * std::exception_ptr inputs.
 */
#include "foundation/seams/sdk/SdkHelper.h"
#include "kiln/base/Exceptions.h"
#include "sdk/core/NativeEx.h"

#include <gtest/gtest.h>

#include <exception>
#include <stdexcept>
#include <string>

namespace {

using Foundation::Seams::SdkHelper::GetExceptionMessage;

// Throws and catches at once, because std::current_exception yields a pointer only while an
// exception is being handled. The returned pointer keeps the exception alive after the catch block
// ends. As a template it also accepts non-exception values such as 42.
template <class E>
std::exception_ptr Thrown(const E& error) {
    try {
        throw error;
    } catch (...) {
        return std::current_exception();
    }
}

TEST(SdkHelperTest, SdkErrorShowsItsFieldsWithNullForEmptyTexts) {
    Brenn::Base::NativeEx absent("bridge text");
    absent.Code = 905004;
    absent.SubCode = 19901;
    absent.Message.reset(); // the field, not the exception's own text
    // "bridge text" must not appear: a missing Message prints as null and does not fall back on
    // the exception's own text.
    EXPECT_EQ(GetExceptionMessage("SdkDeviceService.GetDeviceId", Thrown(absent)),
              "SdkDeviceService.GetDeviceId, Code:905004, Message:null, SubCode:19901, SubMsg:null, TraceId:null");

    Brenn::Base::NativeEx empty;
    empty.Message = "";
    empty.SubMsg = "";
    empty.TraceId = "";
    // Empty strings print as null, just like absent ones, while the numeric codes still print as
    // 0.
    EXPECT_EQ(GetExceptionMessage("info", Thrown(empty)),
              "info, Code:0, Message:null, SubCode:0, SubMsg:null, TraceId:null");

    Brenn::Base::NativeEx full;
    full.Code = -3;
    full.Message = "gateway down";
    full.SubCode = 11001;
    full.SubMsg = "timeout";
    full.TraceId = "t-1";
    // Empty info keeps its separator, so the result starts with a comma and a space.
    EXPECT_EQ(GetExceptionMessage("", Thrown(full)),
              ", Code:-3, Message:gateway down, SubCode:11001, SubMsg:timeout, TraceId:t-1");
}

TEST(SdkHelperTest, OtherErrorsShowInfoAndTheirTypeAndText) {
    EXPECT_EQ(GetExceptionMessage("GetService", Thrown(System::InvalidOperationException("no provider"))),
              "GetService, System.InvalidOperationException: no provider");
    // A std::runtime_error is reported under the base name std::exception, not under its own type.
    EXPECT_EQ(GetExceptionMessage("GetService", Thrown(std::runtime_error("plain"))),
              "GetService, std::exception: plain");
    EXPECT_EQ(GetExceptionMessage("GetService", Thrown(42)), "GetService, unknown exception");
    // No error at all leaves the second place empty.
    EXPECT_EQ(GetExceptionMessage("GetService", nullptr), "GetService, ");
    // Braces in the info are data, not a format.
    EXPECT_EQ(GetExceptionMessage("{0}}", Thrown(std::runtime_error("x"))), "{0}}, std::exception: x");
}

} // namespace
