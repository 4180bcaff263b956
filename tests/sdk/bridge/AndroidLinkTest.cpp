// The Android link over a scripted Java adapter class: the String[] answer of
// "invoke" read by raw reference with every reference released, the consume
// poll dispatching every waiting message in one frame on the main thread,
// failures logged without stopping the next message, queued releases.

#include "BridgeTestSupport.h"

#include "platform/android/AndroidJavaException.h"
#include "sdk/bridge/platform/AndroidRemotePlatform.h"
#include "sdk/bridge/simulated/KilnCrossAdapterClass.h"

#include <deque>

namespace {

using namespace BridgeTests;
using KilnEngine::AndroidJNI;
using KilnEngine::JavaArgs;
using KilnEngine::JavaValue;
using Wendal::Platform::AndroidRemotePlatform;

// Drives an AndroidRemotePlatform against an adapter class simulated in the Java registry, so that
// a test can script both directions of the link. Outgoing calls end in Answer, which returns
// whatever m_Reply holds. Incoming messages wait in m_Waiting until a frame step makes the
// platform poll "consume", and are then dispatched through m_Context to the callbacks that Listen
// registered. The constructor registers the adapter before it creates the platform, and sets the
// local platform before a test can step a frame.
class AndroidLinkTest : public BridgeTest {
protected:
    AndroidLinkTest() {
        m_Messages = Wendal::Platform::Simulated::KilnCrossAdapterClass::MakeMessageClass();
        m_Adapter = std::make_shared<KilnEngine::SimulatedJavaClass>(AndroidRemotePlatform::AdapterClassName);
        m_Adapter->StaticMethod("invoke", {"long", "java.lang.String", "java.lang.String[]"}, "java.lang.String[]",
                                [this](JavaArgs args) { return Answer(args); });
        m_Adapter->StaticMethod("consume", {}, "java.lang.Object", [this](JavaArgs) {
            // A null answer tells the platform that nothing is waiting and ends the poll of that
            // frame.
            if (m_Waiting.empty()) return JavaValue();
            // The message leaves the queue before it is dispatched, so one that fails is not
            // delivered again, and a callback may push new messages meanwhile.
            JavaValue next = m_Waiting.front();
            m_Waiting.pop_front();
            return next;
        });
        m_Adapter->StaticMethod("unref", {"long"}, "void", [](JavaArgs) { return JavaValue(); });
        KilnEngine::AndroidJavaRegistry::Register(m_Adapter);
        m_Platform = std::make_shared<AndroidRemotePlatform>();
        m_Context = Wendal::Cross::Impl::CrossContext::Create(m_Platform);
        m_Platform->SetLocalPlatform(m_Context->LocalPlatform());
    }

    // An unset m_Reply becomes a null Java value, which is not the same as an empty array: the
    // first means no array at all, the second an array of length 0.
    JavaValue Answer(JavaArgs) { return m_Reply ? KilnEngine::JavaConvert::ToJava(*m_Reply) : JavaValue(); }

    // Of the types used below, 1 calls the object `ref` and 2 releases it, while 7 stands for a
    // type the link does not know.
    JavaValue Message(int32_t type, int64_t ref, const std::string& name, const ArgStrings& params) {
        auto message = m_Messages->NewInstance();
        message->SetFieldValue("messageType", JavaValue(type));
        message->SetFieldValue("ref", JavaValue(ref));
        message->SetFieldValue("funcName", JavaValue(name));
        message->SetFieldValue("params", KilnEngine::JavaConvert::ToJava(params));
        return JavaValue(message);
    }

    // A program callback of one string as the converter registers it: its id.
    int64_t Listen(std::function<void(std::optional<std::string>)> callback) {
        using Callback = System::Action<std::optional<std::string>>;
        // The conversion itself registers the callback; its text is a JSON object whose "__ref"
        // holds the new id.
        std::string reference = m_Context->Converter()->ValueToString(TypeOf<Callback>(), Boxed::Of(Callback(std::move(callback))));
        return nlohmann::json::parse(reference)["__ref"].get<int64_t>();
    }
    // The vector is captured by reference, so it must outlive each frame that may deliver to it.
    // An absent string is recorded as the word null.
    int64_t Listen(std::vector<std::string>& heard) {
        return Listen([&heard](std::optional<std::string> s) { heard.push_back(s.value_or("null")); });
    }

    std::shared_ptr<KilnEngine::SimulatedJavaClass> m_Messages;
    std::shared_ptr<KilnEngine::SimulatedJavaClass> m_Adapter;
    std::optional<ArgStrings> m_Reply;
    std::deque<JavaValue> m_Waiting;
    std::shared_ptr<AndroidRemotePlatform> m_Platform;
    std::shared_ptr<Wendal::Cross::Impl::CrossContext> m_Context;
};

TEST_F(AndroidLinkTest, InvokeReadsOneOrTwoElementsAndReleasesEveryReference) {
    struct Case {
        const char* Label;
        std::optional<ArgStrings> Reply;
        std::string Expected;
    };
    const Case cases[] = {
        {"no element", ArgStrings{}, "System.InvalidOperationException: paramsIntPtrArray.Length must be 1 or 2"},
        {"a result", ArgStrings{"r"}, "(r, null)"},
        {"a result and an error", ArgStrings{"r", "e"}, "(r, e)"},
        {"a null result", ArgStrings{std::nullopt}, "(null, null)"},
        {"a null result and an error", ArgStrings{std::nullopt, "e"}, "(null, e)"},
        {"three elements", ArgStrings{"a", "b", "c"}, "System.InvalidOperationException: paramsIntPtrArray.Length must be 1 or 2"},
        {"no array at all", std::nullopt, "System.NullReferenceException"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Label);
        m_Reply = c.Reply;
        std::string result;
        std::string failure = FailureOf([&] {
            InvokeResult reply = m_Platform->Invoke(3, "getX", {"\"a\"", std::nullopt});
            result = "(" + reply.first.value_or("null") + ", " + reply.second.value_or("null") + ")";
        });
        // A returned reply has at least its parentheses, so an empty result means that Invoke
        // threw.
        std::string outcome = result.empty() ? failure : result;
        // Only the start is compared, because a failure may carry a message after its type, as the
        // NullReferenceException row allows for.
        EXPECT_EQ(outcome.substr(0, c.Expected.size()), c.Expected) << outcome;
        // Counted after each row, the throwing ones included, so a leaked reference is reported
        // under the label of the row that caused it.
        EXPECT_EQ(AndroidJNI::LocalReferenceCount(), 0u);
        EXPECT_EQ(AndroidJNI::GlobalReferenceCount(), 0u);
    }
    // This is the call of the last row. The inner quotes belong to the argument itself, and the
    // absent argument arrives as a null element, not as text.
    EXPECT_EQ(m_Adapter->CallLog("invoke").back(), "invoke(3L, \"getX\", java.lang.String[]{\"\"a\"\",null})");

    // A Java exception must surface with its own text as the message, and this way out of Invoke
    // must also leave no global reference behind.
    m_Adapter->FailOn("invoke", "java.lang.IllegalStateException: SDK not ready");
    EXPECT_EQ(FailureOf([&] { m_Platform->Invoke(3, "getX", {}); }),
              "KilnEngine.AndroidJavaException: java.lang.IllegalStateException: SDK not ready");
    EXPECT_EQ(AndroidJNI::GlobalReferenceCount(), 0u);
}

TEST_F(AndroidLinkTest, EveryWaitingMessageIsDispatchedInOneFrameAndOneArrivingMeanwhileToo) {
    std::vector<std::string> heard;
    int64_t id = Listen(heard);
    std::vector<std::string> second;
    // This callback queues a message while its own is being dispatched. The poll asks "consume"
    // again after each dispatch, so the order is first, second, third, all within the single Step
    // below.
    int64_t other = Listen([&](std::optional<std::string> s) {
        second.push_back(s.value_or("null"));
        m_Waiting.push_back(Message(1, id, "call", {"\"third\""})); // arrives during dispatch
    });
    m_Waiting.push_back(Message(1, id, "call", {"\"first\""}));
    m_Waiting.push_back(Message(1, other, "call", {"\"second\""}));

    m_Frames.Step();
    EXPECT_EQ(heard, (std::vector<std::string>{"first", "third"}));
    EXPECT_EQ(second, std::vector<std::string>{"second"});
    EXPECT_TRUE(m_Waiting.empty());
    EXPECT_EQ(AndroidJNI::LocalReferenceCount(), 0u);
    EXPECT_EQ(AndroidJNI::GlobalReferenceCount(), 0u);
}

TEST_F(AndroidLinkTest, AFailingDispatchIsLoggedAndTheNextMessageFollows) {
    KilnEngine::LogCapture log;
    std::vector<std::string> heard;
    int64_t id = Listen(heard);
    // Listen registered one callback in a new context, so no object has the id 77.
    m_Waiting.push_back(Message(1, 77, "call", {"\"lost\""}));
    m_Waiting.push_back(Message(1, id, "call", {"not JSON"}));
    m_Waiting.push_back(Message(7, id, "call", {"\"unknown type\""}));
    // The release takes effect between two messages of the same frame, so the call queued after it
    // no longer finds its object.
    m_Waiting.push_back(Message(2, id, "", {}));
    m_Waiting.push_back(Message(1, id, "call", {"\"after release\""}));
    m_Frames.Step();
    EXPECT_TRUE(heard.empty());
    EXPECT_TRUE(log.Contains("objRef: 77 not found!"));
    EXPECT_TRUE(log.Contains("objRef: " + std::to_string(id) + " not found!")) << "released by type 2, then called";
    // The three are the unknown id 77, the text that is not JSON and the call after the release.
    // The unknown type and the release itself log no exception.
    EXPECT_EQ(log.Count(KilnEngine::LogType::Exception), 3u);
    EXPECT_TRUE(m_Waiting.empty());
}

TEST_F(AndroidLinkTest, AMessageThatCannotBeReadEndsThisFramesPollAndTheRestWait) {
    KilnEngine::LogCapture log;
    std::vector<std::string> heard;
    int64_t id = Listen(heard);
    auto broken = std::make_shared<KilnEngine::SimulatedJavaClass>("com.test.BrokenMessage");
    // Only the type can be read from this class, so reading fails before there is anything to
    // dispatch.
    broken->Field("messageType", "int", JavaValue(1));
    m_Waiting.push_back(JavaValue(broken->NewInstance())); // has no ref
    m_Waiting.push_back(Message(1, id, "call", {"\"next frame\""}));
    m_Frames.Step();
    EXPECT_TRUE(heard.empty());
    EXPECT_EQ(log.Count(KilnEngine::LogType::Exception, "ref"), 1u);
    // Two messages waited and the unreadable one was already taken, which leaves one. Unlike a
    // failed dispatch, a failed read stops the loop until the next frame.
    EXPECT_EQ(m_Waiting.size(), 1u);
    m_Frames.Step();
    EXPECT_EQ(heard, std::vector<std::string>{"next frame"});
    EXPECT_EQ(AndroidJNI::GlobalReferenceCount(), 0u);
}

TEST_F(AndroidLinkTest, QueuedReleasesRunNewestFirstOnceAndBeforeThePoll) {
    m_Platform->UnRef(11);
    m_Platform->UnRef(12);
    m_Platform->UnRef(13);
    // Clearing here shows that UnRef only queues: a release sent at once would be wiped from the
    // log and missed by the comparison below.
    m_Adapter->ClearCalls();
    // The first frame empties the release queue and then polls; the second has nothing to release
    // and only polls.
    m_Frames.Step(2);
    EXPECT_EQ(m_Adapter->CallLog(), (std::vector<std::string>{"unref(13L)", "unref(12L)", "unref(11L)", "consume()", "consume()"}));

    KilnEngine::LogCapture log;
    m_Adapter->FailOn("unref", "java.lang.IllegalArgumentException: no object 14", 1);
    m_Platform->UnRef(14);
    m_Frames.Step(2);
    EXPECT_EQ(log.Count(KilnEngine::LogType::Exception, "no object 14"), 1u);
    // Three releases from above and the failed one make four; a retry in the second frame would
    // make five.
    EXPECT_EQ(m_Adapter->CallLog("unref").size(), 4u) << "a failed release is not retried";
}

} // namespace
