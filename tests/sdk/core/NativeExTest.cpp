/*
 * Checks an exception type that carries an error as codes, texts and a trace id, built from
 * nothing, from a text, from an inner exception, from a data record or from JSON. The JSON factory
 * is tested on two paths: a readable object fills just the members it names, and an unreadable
 * text still returns an error, with a fixed text and the reader's failure inside. InnerException
 * is therefore what tells the two paths apart, and the readable cases assert that it is empty. The
 * last test looks for such an error inside an exception pointer.
 */
#include "sdk/core/NativeEx.h"

#include "sdk/core/errors/UCenterError.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace {

using Brenn::Base::AsNativeEx;
using Brenn::Base::NativeEx;
using Brenn::Base::NativeExData;

// Being a std::string, this makes each comparison with what() compare characters. Two C strings
// would be compared by address.
const std::string UnknownText = "NativeEx 未知错误";

TEST(NativeExTest, ConstructorsSetTextAndFields) {
    NativeEx blank;
    // what() falls back to the fixed text while Message stays empty, so what() cannot show whether
    // a message was set.
    EXPECT_EQ(blank.what(), UnknownText);
    EXPECT_EQ(blank.Code, 0);
    EXPECT_FALSE(blank.Message.has_value());
    EXPECT_FALSE(blank.TraceId.has_value());

    NativeEx withText("gateway down");
    EXPECT_EQ(withText.what(), std::string("gateway down"));
    EXPECT_EQ(withText.Message, "gateway down");
    EXPECT_EQ(withText.Code, 0);

    auto inner = std::make_exception_ptr(std::runtime_error("socket closed"));
    NativeEx wrapping(inner);
    EXPECT_EQ(wrapping.what(), UnknownText);
    // Unlike the default constructor, the wrapping one also writes the fixed text into Message.
    EXPECT_EQ(wrapping.Message, UnknownText);
    EXPECT_EQ(wrapping.InnerException(), inner);
    EXPECT_EQ(wrapping.Code, 0);
    EXPECT_EQ(wrapping.SubCode, 0);

    NativeExData data;
    data.Code = 904002;
    data.Message = "SDK连接网关失败了";
    data.SubCode = 11001;
    data.SubMessage = "timeout";
    data.TraceId = "t-1";
    NativeEx fromData(data);
    EXPECT_EQ(fromData.what(), std::string("SDK连接网关失败了"));
    EXPECT_EQ(fromData.Code, 904002);
    EXPECT_EQ(fromData.Message, "SDK连接网关失败了");
    EXPECT_EQ(fromData.SubCode, 11001);
    EXPECT_EQ(fromData.SubMsg, "timeout");
    EXPECT_EQ(fromData.TraceId, "t-1");
}

TEST(NativeExTest, CreateNativeExReadsAllFiveMembersAndSkipsUnknownOnes) {
    // The unknown vendor member holds a nested object, so the reader has to skip a whole value and
    // not just one token.
    NativeEx error = NativeEx::CreateNativeEx(
        R"({"code":906010,"message":"pay failed","sub_code":12002,"sub_message":"card","trace_id":"9f0c","vendor":{"x":1}})");
    EXPECT_EQ(error.Code, 906010);
    EXPECT_EQ(error.Message, "pay failed");
    EXPECT_EQ(error.SubCode, 12002);
    EXPECT_EQ(error.SubMsg, "card");
    EXPECT_EQ(error.TraceId, "9f0c");
    EXPECT_EQ(error.what(), std::string("pay failed"));
    EXPECT_FALSE(error.InnerException());
}

TEST(NativeExTest, CreateNativeExLeavesAbsentAndNullMembersAtTheirDefaults) {
    NativeEx absent = NativeEx::CreateNativeEx(R"({"sub_code":7})");
    EXPECT_EQ(absent.Code, 0);
    EXPECT_FALSE(absent.Message.has_value());
    EXPECT_EQ(absent.SubCode, 7);
    EXPECT_FALSE(absent.SubMsg.has_value());
    EXPECT_FALSE(absent.TraceId.has_value());
    // No message at all still gives a readable exception text.
    EXPECT_STRNE(absent.what(), "");

    // A null member is skipped, not an unreadable text.
    NativeEx nulls =
        NativeEx::CreateNativeEx(R"({"code":null,"message":null,"sub_code":3,"sub_message":null,"trace_id":null})");
    EXPECT_EQ(nulls.Code, 0);
    EXPECT_FALSE(nulls.Message.has_value());
    EXPECT_EQ(nulls.SubCode, 3);
    EXPECT_FALSE(nulls.TraceId.has_value());
    EXPECT_FALSE(nulls.InnerException());

    NativeEx empty = NativeEx::CreateNativeEx("{}");
    EXPECT_EQ(empty.Code, 0);
    EXPECT_FALSE(empty.InnerException());
}

TEST(NativeExTest, CreateNativeExTakesCodesWrittenAsNumericText) {
    // Quoted numbers are read as codes, sign included: "-2" gives -2. Quotes do not make other
    // text acceptable, as "abc" in the next test shows.
    NativeEx error = NativeEx::CreateNativeEx(R"({"code":"905004","sub_code":"-2"})");
    EXPECT_EQ(error.Code, 905004);
    EXPECT_EQ(error.SubCode, -2);
    EXPECT_FALSE(error.InnerException());
}

TEST(NativeExTest, CreateNativeExFallsBackOnEveryUnreadableText) {
    // Code 0 alone would not prove the fallback. For example 4294967296 is 2^32, and cutting it to
    // 32 bits also gives 0, so the loop checks Message and InnerException as well.
    const std::vector<std::string> unreadable = {
        "",                           // empty
        "null",                       // the JSON literal null
        "   ",                        // blank
        "not json",                   // not JSON
        R"({"code":1)",               // truncated
        "[1,2]",                      // not an object
        R"("text")",                  // a string
        "42",                         // a number
        R"({"code":"abc"})",          // wrong type
        R"({"code":1.5})",            // fraction for an integer
        R"({"code":{}})",             // object for an integer
        R"({"message":5})",           // number for a string
        R"({"code":4294967296})",     // beyond 32 bits
        R"({"trace_id":["a"]})",      // array for a string
        "{\"message\":\"\xff\xfe\"}", // invalid UTF-8
    };
    for (const auto& text : unreadable) {
        // Names the input in a failure report, since the same assertions run for each entry.
        SCOPED_TRACE("native text: " + text);
        NativeEx error = NativeEx::CreateNativeEx(text);
        EXPECT_EQ(error.what(), UnknownText);
        EXPECT_EQ(error.Message, UnknownText);
        EXPECT_EQ(error.Code, 0);
        EXPECT_EQ(error.SubCode, 0);
        EXPECT_FALSE(error.SubMsg.has_value());
        EXPECT_FALSE(error.TraceId.has_value());
        EXPECT_TRUE(error.InnerException()) << "the caught reader failure is kept as inner exception";
    }
}

TEST(NativeExTest, AsNativeExFindsTheSameObjectInsideAnExceptionPointer) {
    using Quillon::BrennSDK::Native::Server::Sverror::UCenterError;
    auto sdkError = std::make_exception_ptr(UCenterError::CreatUenterError(342, "token expired"));
    // The result is a plain pointer into the exception object that sdkError holds, so it may be
    // used only while an exception pointer keeps that object alive.
    const NativeEx* found = AsNativeEx(sdkError);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->Code, 342);
    EXPECT_EQ(found, AsNativeEx(sdkError)) << "same exception object each time";

    // A foreign exception and an empty pointer both give null, so a caller has to check before it
    // reads a field.
    EXPECT_EQ(AsNativeEx(std::make_exception_ptr(std::runtime_error("x"))), nullptr);
    EXPECT_EQ(AsNativeEx(std::exception_ptr()), nullptr);
}

} // namespace
