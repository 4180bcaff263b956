// The native invocation handler: arguments converted left to right by their
// declared types, the error element thrown as a NativeEx, the result
// element converted to the declared result type; references of a call that
// fails before it is sent are taken back.

#include "BridgeTestSupport.h"

#include "sdk/bridge/impl/NativeInvocationHandler.h"
#include "sdk/core/NativeEx.h"
#include "sdk/core/records/UserInfo.h"
#include "sdk/core/services/IAccountEventListener.h"
#include "sdk/core/services/IAccountService.h"

namespace {

using namespace BridgeTests;
using Brenn::Base::NativeEx;
using Brenn::Base::Boxed::CrossVoid;
using Quillon::BrennSDK::Services::IAccountEventListener;
using Wendal::Cross::Impl::NativeInvocationHandler;

class NativeInvocationHandlerTest : public BridgeTest {
protected:
    // The texts are captured by value because the reply function outlives this call. It answers
    // all later calls until the next Answer replaces it.
    void Answer(std::optional<std::string> result, std::optional<std::string> error) {
        m_Bridge.Remote->Reply = [result, error](const SentCall&) { return InvokeResult{result, error}; };
    }

    FakeBridge m_Bridge;
};

TEST_F(NativeInvocationHandlerTest, NoParametersSendAnEmptyArray) {
    NativeInvocationHandler::Invoke<CrossVoid>(m_Bridge.Context, 5, "deleteToken");
    ASSERT_EQ(m_Bridge.Remote->Calls().size(), 1u);
    EXPECT_EQ(m_Bridge.Remote->Calls()[0].Ref, 5);
    EXPECT_EQ(m_Bridge.Remote->Calls()[0].Name, "deleteToken");
    EXPECT_TRUE(m_Bridge.Remote->Calls()[0].Args.empty());
}

TEST_F(NativeInvocationHandlerTest, AnErrorElementIsThrownAsANativeExWhateverTheResult) {
    struct Case {
        const char* Label;
        std::optional<std::string> Result;
        std::string Error;
        int32_t Code;
        std::string Message;
    };
    // Each error text that is not a readable error object still raises a NativeEx, with code 0 and
    // the fallback message. Only the first row has a code and a message to take over, so it gets
    // 906001 and "pay failed" although the result "12" would convert to int32_t.
    const Case cases[] = {
        {"both elements: the error wins", "12", R"({"code":906001,"message":"pay failed","sub_code":3,"trace_id":"t1"})",
         906001, "pay failed"},
        {"an empty error text is an error", "12", "", 0, NativeEx::UnknownErrorText},
        {"the text null", std::nullopt, "null", 0, NativeEx::UnknownErrorText},
        {"a bare number", std::nullopt, "5", 0, NativeEx::UnknownErrorText},
        {"broken JSON", std::nullopt, "{\"code\":", 0, NativeEx::UnknownErrorText},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Label);
        Answer(c.Result, c.Error);
        try {
            NativeInvocationHandler::Invoke<int32_t>(m_Bridge.Context, 1, "getX");
            // Reached only if Invoke returns. ADD_FAILURE records the failure and the loop goes on
            // to the next row.
            ADD_FAILURE() << "no error raised";
        } catch (const NativeEx& e) {
            EXPECT_EQ(e.Code, c.Code);
            EXPECT_EQ(e.Message, c.Message);
            // Code 0 marks the rows whose text could not be read. For these the inner exception is
            // the only trace of what went wrong with the text.
            if (c.Code == 0) {
                EXPECT_NE(e.InnerException(), nullptr) << "the parse failure is kept";
            }
        }
    }
}

TEST_F(NativeInvocationHandlerTest, AMissingResultGivesTheDeclaredTypesDefault) {
    Answer(std::nullopt, std::nullopt);
    // The one empty reply set above serves all the calls up to the next Answer. Plain values come
    // back as zero or false, while nullable records, strings and service pointers come back as
    // null.
    auto& context = m_Bridge.Context;
    EXPECT_EQ(NativeInvocationHandler::Invoke<bool>(context, 1, "m"), false);
    EXPECT_EQ(NativeInvocationHandler::Invoke<int32_t>(context, 1, "m"), 0);
    EXPECT_EQ(NativeInvocationHandler::Invoke<int64_t>(context, 1, "m"), 0);
    EXPECT_EQ(NativeInvocationHandler::Invoke<float>(context, 1, "m"), 0.0f);
    EXPECT_EQ(NativeInvocationHandler::Invoke<std::optional<std::string>>(context, 1, "m"), std::nullopt);
    EXPECT_EQ(NativeInvocationHandler::Invoke<std::optional<Quillon::BrennSDK::Services::UserInfo>>(context, 1, "m"),
              std::nullopt);
    EXPECT_EQ(NativeInvocationHandler::Invoke<std::shared_ptr<Quillon::BrennSDK::Services::IAccountService>>(context, 1, "m"),
              nullptr);
    // CrossVoid never fails on its result, whatever comes.
    Answer("not even JSON", std::nullopt);
    EXPECT_NO_THROW(NativeInvocationHandler::Invoke<CrossVoid>(context, 1, "m"));
    // A value of the wrong kind for a plain value.
    Answer("\"text\"", std::nullopt);
    // The default stands in only for a missing result. Here a result is present and is valid JSON,
    // but it is a string where a number is declared, so the conversion throws.
    EXPECT_THROW(NativeInvocationHandler::Invoke<int32_t>(context, 1, "m"), System::FormatException);
}

TEST_F(NativeInvocationHandlerTest, AFailureAtTheThirdArgumentLeavesNoReferenceAndSendsNothing) {
    auto listener = std::make_shared<NullListener>();
    using Listener = std::shared_ptr<IAccountEventListener>;
    // The bytes 0xff and 0xfe occur nowhere in UTF-8, so this text cannot be converted. It is the
    // last argument on purpose: the listener and the callback before it have already been
    // registered when the failure comes.
    const std::optional<std::string> notUtf8 = std::string("\xff\xfe");
    // The parameter types are spelled out so that the listener is converted as the interface and
    // not as NullListener. The extra parentheses keep the commas of the template list from
    // splitting the macro's arguments.
    EXPECT_THROW((NativeInvocationHandler::Invoke<CrossVoid, Listener, System::Action<int32_t>, std::optional<std::string>>(
                     m_Bridge.Context, 1, "register", listener, System::Action<int32_t>([](int32_t) {}), notUtf8)),
                 System::FormatException);
    EXPECT_TRUE(m_Bridge.Remote->Calls().empty());
    EXPECT_EQ(m_Bridge.RegistryCount(), 0u) << "the listener and the callback were taken back";

    // A sent call keeps its references, each call under new ids, left to right.
    NativeInvocationHandler::Invoke<CrossVoid, Listener, System::Action<int32_t>>(m_Bridge.Context, 1, "register", listener,
                                                                                  System::Action<int32_t>([](int32_t) {}));
    NativeInvocationHandler::Invoke<CrossVoid, Listener>(m_Bridge.Context, 1, "register", listener);
    auto calls = m_Bridge.Remote->Calls();
    ASSERT_EQ(calls.size(), 2u);
    // The ids start at 2 because the failed call used up 0 and 1, and ids that were taken back are
    // not given out again. The same listener gets 2 in the first sent call and 4 in the second,
    // since a repeated object is registered anew.
    EXPECT_EQ(calls[0].Args, (ArgStrings{"{\"__ref\":2,\"__type\":\"engine\"}", "{\"__ref\":3,\"__type\":\"engine\"}"}));
    EXPECT_EQ(calls[1].Args, (ArgStrings{"{\"__ref\":4,\"__type\":\"engine\"}"}));
    // Ids 2, 3 and 4: two references from the first sent call and one from the second.
    EXPECT_EQ(m_Bridge.RegistryCount(), 3u);
}

TEST_F(NativeInvocationHandlerTest, ARemoteFailurePropagatesUnchanged) {
    // The return type is written out because a body that only throws would be deduced as void and
    // would not fit a reply function.
    m_Bridge.Remote->Reply = [](const SentCall&) -> InvokeResult { throw System::TimeoutException("the device is gone"); };
    EXPECT_THROW(NativeInvocationHandler::Invoke<CrossVoid>(m_Bridge.Context, 1, "m"), System::TimeoutException);
}

} // namespace
