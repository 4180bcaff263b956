/*
 * Checks the C++ handles for Java objects and classes against a simulated counter class that the
 * fixture registers under its Java name. A handle call is turned into a Java signature from the
 * C++ argument and return types, looked up in the registered class and run by the matching lambda,
 * with the result converted back. The tests keep the class object as well, to read its call log
 * and to inject failures. Proxies cover the opposite direction, where Java calls into C++. Java
 * errors arrive as AndroidJavaException, while misuse of a null or disposed handle raises a System
 * exception.
 */
#include "AndroidJavaTestSupport.h"

#include "kiln/base/Exceptions.h"
#include "platform/android/AndroidJavaClass.h"
#include "platform/android/AndroidJavaException.h"
#include "platform/android/AndroidJavaObject.h"
#include "platform/android/AndroidJavaProxy.h"
#include "platform/android/JavaInstance.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

using namespace KilnEngine;
using ::testing::HasSubstr;

namespace {

constexpr const char* kCounterClass = "com.test.Counter";
const std::string kString(JavaTypes::String);
const std::string kInt(JavaTypes::Int);
const std::string kLong(JavaTypes::Long);

// A small Java class: a counter with a start value, overloads that differ
// only by int and long, arrays both ways and a static field.
std::shared_ptr<SimulatedJavaClass> MakeCounterClass() {
    // Listing com.test.Countable lets a Counter go into a Countable[] parameter, which the object
    // array test relies on.
    auto cls = std::make_shared<SimulatedJavaClass>(kCounterClass, std::vector<std::string>{"com.test.Countable"});
    // The initial 0 is what an object made by the empty constructor keeps in value.
    cls->Field("value", kInt, 0).StaticField("LABEL", kString, "counter").StaticField("created", kInt, 0);
    cls->Constructor({}, [](SimulatedJavaObject&, JavaArgs) {});
    cls->Constructor({kInt}, [](SimulatedJavaObject& self, JavaArgs args) { self.SetFieldValue("value", args[0]); });
    // The sum is written back to the field, so calls accumulate and a later field read sees the
    // same number.
    cls->Method("add", {kInt}, kInt, [](SimulatedJavaObject& self, JavaArgs args) {
        const int32_t next = self.FieldValue("value").AsInt() + args[0].AsInt();
        self.SetFieldValue("value", next);
        return JavaValue(next);
    });
    // Each overload answers with the name of its own parameter type, so the result shows which one
    // was chosen.
    cls->Method("describe", {kInt}, kString, [](SimulatedJavaObject&, JavaArgs) { return JavaValue("int"); });
    cls->Method("describe", {kLong}, kString, [](SimulatedJavaObject&, JavaArgs) { return JavaValue("long"); });
    // shared_from_this hands out the same object and not a copy, so the caller can test identity.
    cls->Method("self", {}, kCounterClass,
                [](SimulatedJavaObject& self, JavaArgs) { return JavaValue(self.shared_from_this()); });
    cls->Method("nothing", {}, JavaTypes::Object.data(), [](SimulatedJavaObject&, JavaArgs) { return JavaValue(); });
    cls->StaticMethod("sum", {std::string(JavaTypes::LongArray)}, kLong, [](JavaArgs args) {
        int64_t total = 0;
        // The unchecked cast relies on the declared long[] parameter: signature matching turns
        // other argument types away before this body runs. The array must not be null.
        for (const JavaValue& element : static_cast<const JavaArray&>(*args[0].AsReference()).Elements())
            total += element.AsLong();
        return JavaValue(total);
    });
    cls->StaticMethod("names", {}, std::string(JavaTypes::StringArray), [](JavaArgs) {
        return JavaValue(std::make_shared<JavaArray>(kString, std::vector<JavaValue>{"a", JavaValue(), "c"}));
    });
    // Returns the argument untouched, so a null goes in and comes out as null and the caller's
    // return type decides how it reads.
    cls->StaticMethod("echo", {kString}, kString, [](JavaArgs args) { return args[0]; });
    return cls;
}

class AndroidJavaObjectTest : public PlatformTests::AndroidJavaTest {
protected:
    // Registration follows the base constructor's reset. The pointer is kept because the log and
    // the injected failures belong to the class, not to a single object.
    AndroidJavaObjectTest() : counter(MakeCounterClass()) { AndroidJavaRegistry::Register(counter); }

    std::shared_ptr<SimulatedJavaClass> counter;
};

// The failure's Java text, or "" when the call went through.
template <class F>
std::string JavaFailure(F&& call) {
    // Only Java failures are caught; a System exception, such as the one for a disposed handle,
    // passes through to the test.
    try {
        call();
    } catch (const AndroidJavaException& e) {
        return e.Message();
    }
    return {};
}

TEST_F(AndroidJavaObjectTest, ConstructorsFieldsAndCallsReachTheObject) {
    // The start value 40 plus 2 gives 42. Setting the field to 7 and adding 1 gives 8, which shows
    // that field access and methods work on the same storage.
    AndroidJavaObject object(kCounterClass, 40);
    EXPECT_EQ(object.ClassName(), kCounterClass);
    EXPECT_EQ(object.Call<int32_t>("add", 2), 42);
    EXPECT_EQ(object.Get<int32_t>("value"), 42);
    object.Set("value", 7);
    EXPECT_EQ(object.Call<int32_t>("add", 1), 8);
    // The log holds constructor and method calls in order, without the field accesses. It is
    // shared by the objects of the class, so this check has to come before the second object is
    // made.
    EXPECT_EQ(counter->CallLog(), (std::vector<std::string>{"<init>(40)", "add(2)", "add(1)"}));

    AndroidJavaObject fresh(kCounterClass);
    EXPECT_EQ(fresh.Get<int32_t>("value"), 0);
}

TEST_F(AndroidJavaObjectTest, OverloadsAreChosenByTheJavaTypeOfEachArgument) {
    AndroidJavaObject object(kCounterClass);
    EXPECT_EQ(object.Call<std::string>("describe", int32_t{5}), "int");
    EXPECT_EQ(object.Call<std::string>("describe", int64_t{5}), "long");
    // An int where only a long is declared is a different signature, as in JNI.
    EXPECT_THAT(JavaFailure([] { AndroidJavaClass(kCounterClass).CallStatic<int64_t>("sum", 5); }),
                HasSubstr("java.lang.NoSuchMethodError: no static method sum(int) returning long"));
    // A vector of int64_t travels as long[], which matches the declared parameter: 1 + 2 + 40 =
    // 43.
    EXPECT_EQ(AndroidJavaClass(kCounterClass).CallStatic<int64_t>("sum", std::vector<int64_t>{1, 2, 40}), 43);
}

TEST_F(AndroidJavaObjectTest, LookupFailuresNameWhatWasAsked) {
    struct Case {
        const char* what;
        // Stored unrun, so that the exception is raised inside JavaFailure and not while the table
        // is built.
        std::function<void()> call;
        const char* text;
    };
    // The return type is part of a method lookup: add(int) exists, but asking for boolean or void
    // finds nothing. Call without a template argument asks for void. An instance call on a class
    // handle searches java.lang.Class, and Set looks for a field of the type of the value it is
    // given.
    const std::vector<Case> cases = {
        {"unknown class", [] { AndroidJavaClass("com.test.Missing"); },
         "java.lang.ClassNotFoundException: com.test.Missing"},
        {"unknown class for new", [] { AndroidJavaObject("com.test.Missing", 1); },
         "java.lang.ClassNotFoundException: com.test.Missing"},
        {"return type the method lacks",
         [] { AndroidJavaObject(kCounterClass).Call<bool>("add", 1); },
         "java.lang.NoSuchMethodError: no method add(int) returning boolean in class com.test.Counter"},
        {"void for a value method", [] { AndroidJavaObject(kCounterClass).Call("add", 1); },
         "no method add(int) returning void"},
        {"no constructor of that shape", [] { AndroidJavaObject(kCounterClass, "x"); },
         "no method <init>(java.lang.String)"},
        {"instance method on a class handle", [] { AndroidJavaClass(kCounterClass).Call<int32_t>("add", 1); },
         "no method add(int) returning int in class java.lang.Class"},
        {"static field of another type", [] { AndroidJavaClass(kCounterClass).GetStatic<int32_t>("LABEL"); },
         "java.lang.NoSuchFieldError: no static field LABEL of type int in class com.test.Counter"},
        {"unknown object field", [] { AndroidJavaObject(kCounterClass).Get<int32_t>("missing"); },
         "java.lang.NoSuchFieldError: no field missing of type int"},
        {"wrong value for a field", [] { AndroidJavaObject(kCounterClass).Set("value", "text"); },
         "no field value of type java.lang.String"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A call that does not fail yields "", which contains none of the expected texts, so a
        // missing exception fails the test too.
        EXPECT_THAT(JavaFailure(c.call), HasSubstr(c.text));
    }
}

TEST_F(AndroidJavaObjectTest, StaticFieldsStringsAndNulls) {
    AndroidJavaClass cls(kCounterClass);
    EXPECT_EQ(cls.GetStatic<std::string>("LABEL"), "counter");
    cls.SetStatic("created", 3);
    EXPECT_EQ(cls.GetStatic<int32_t>("created"), 3);
    EXPECT_EQ(cls.CallStatic<std::string>("echo", "hi"), "hi");
    // The same Java null reads as nullopt through an optional and as "" through a plain string.
    // The arrays below follow the same rule for each element.
    EXPECT_EQ(cls.CallStatic<std::optional<std::string>>("echo", nullptr), std::nullopt);
    EXPECT_EQ(cls.CallStatic<std::string>("echo", nullptr), "");
    EXPECT_EQ(cls.CallStatic<std::vector<std::optional<std::string>>>("names"),
              (std::vector<std::optional<std::string>>{"a", std::nullopt, "c"}));
    EXPECT_EQ(cls.CallStatic<std::vector<std::string>>("names"), (std::vector<std::string>{"a", "", "c"}));

    AndroidJavaObject object(kCounterClass);
    AndroidJavaObject same = object.Call<AndroidJavaObject>("self");
    // Compares the underlying Java objects, since the two handles are separate C++ values.
    EXPECT_EQ(same.Object(), object.Object());
    AndroidJavaObject none = object.Call<AndroidJavaObject>("nothing");
    EXPECT_TRUE(none.IsNull());
}

TEST_F(AndroidJavaObjectTest, NullAndDisposedHandlesRefuseUse) {
    AndroidJavaObject null;
    EXPECT_THROW(null.Call("add", 1), System::NullReferenceException);

    AndroidJavaObject object(kCounterClass);
    // Copies share one state, so disposing the copy also disposes the original.
    AndroidJavaObject copy = object;
    copy.Dispose();
    EXPECT_TRUE(object.IsDisposed());
    EXPECT_THROW(object.Call<int32_t>("add", 1), System::ObjectDisposedException);
    // A disposed handle is refused as an argument too, not only as the target of a call.
    EXPECT_THROW(AndroidJavaClass(kCounterClass).CallStatic<std::string>("echo", object),
                 System::ObjectDisposedException);
    // Disposing again is harmless.
    EXPECT_NO_THROW(object.Dispose());
}

TEST_F(AndroidJavaObjectTest, InjectedFailuresThrowTheJavaTextAndAreStillRecorded) {
    // The last argument limits the failure to two calls. The third add then returns 0 + 1 = 1, so
    // the failed calls did not change the field.
    counter->FailOn("add", "java.lang.IllegalStateException: busy", 2);
    AndroidJavaObject object(kCounterClass);
    EXPECT_EQ(JavaFailure([&] { object.Call<int32_t>("add", 1); }), "java.lang.IllegalStateException: busy");
    EXPECT_EQ(JavaFailure([&] { object.Call<int32_t>("add", 1); }), "java.lang.IllegalStateException: busy");
    EXPECT_EQ(object.Call<int32_t>("add", 1), 1);
    // Failed attempts are logged as well: two failures and one success make three entries.
    EXPECT_EQ(counter->CallLog("add").size(), 3u);

    // Failures are keyed by member name, so a field read can fail like a method call.
    // ClearFailures makes the same read work again.
    counter->FailOn("LABEL", "java.lang.SecurityException: denied");
    EXPECT_EQ(JavaFailure([] { AndroidJavaClass(kCounterClass).GetStatic<std::string>("LABEL"); }),
              "java.lang.SecurityException: denied");
    counter->ClearFailures();
    EXPECT_EQ(AndroidJavaClass(kCounterClass).GetStatic<std::string>("LABEL"), "counter");

    try {
        counter->FailOn("<init>", "java.lang.OutOfMemoryError");
        AndroidJavaObject failing(kCounterClass);
        FAIL() << "constructor did not fail";
    } catch (const AndroidJavaException& e) {
        // The description is taken inside the handler because current_exception is empty outside
        // it.
        EXPECT_EQ(System::DescribeException(std::current_exception()),
                  "KilnEngine.AndroidJavaException: java.lang.OutOfMemoryError");
    }
}

TEST_F(AndroidJavaObjectTest, RecordingSwitchedOffKeepsNoLogButFailuresStillApply) {
    AndroidJavaObject object(kCounterClass);
    // Removes the entry left by the constructor, so that the empty log checked below reflects only
    // the calls made with recording off.
    counter->ClearCalls();
    counter->SetRecording(false);
    EXPECT_EQ(object.Call<int32_t>("add", 2), 2);
    // The count of 1 is used up by the next call, which leaves the later add(3) free to succeed.
    counter->FailOn("add", "java.lang.IllegalStateException: busy", 1);
    EXPECT_EQ(JavaFailure([&] { object.Call<int32_t>("add", 1); }), "java.lang.IllegalStateException: busy");
    EXPECT_TRUE(counter->CallLog().empty());

    counter->SetRecording(true);
    object.Call<int32_t>("add", 3);
    // Calls made while recording was off do not appear afterwards.
    EXPECT_EQ(counter->CallLog("add"), std::vector<std::string>{"add(3)"});
}

// Keeps the first argument of each onEvent call and answers with the number of events so far.
// Other method names go to the base class, which reports them as missing methods.
class RecordingProxy : public AndroidJavaProxy {
public:
    RecordingProxy() : AndroidJavaProxy("com.test.Listener") {}
    JavaValue Invoke(const std::string& methodName, JavaArgs args) override {
        if (methodName != "onEvent") return AndroidJavaProxy::Invoke(methodName, args);
        events.push_back(args[0].AsString());
        return JavaValue(static_cast<int32_t>(events.size()));
    }
    std::vector<std::string> events;
};

TEST_F(AndroidJavaObjectTest, ProxiesAreOneJavaObjectThatCallsBack) {
    auto listeners = std::make_shared<SimulatedJavaClass>("com.test.Bus");
    // Holds the Java side of the proxy after listen returns, so the test can call it as Java
    // would. The lambdas capture it by reference.
    JavaReference held;
    listeners->StaticMethod("listen", {"com.test.Listener"}, "void", [&held](JavaArgs args) {
        held = args[0].AsReference();
        return JavaValue();
    });
    // Compares the argument of this later call with the one kept by listen; it is true only if
    // passing the same proxy again gives the same Java object.
    listeners->StaticMethod("same", {"com.test.Listener"}, "boolean",
                            [&held](JavaArgs args) { return JavaValue(args[0].AsReference() == held); });
    AndroidJavaRegistry::Register(listeners);
    auto proxy = std::make_shared<RecordingProxy>();
    AndroidJavaClass bus("com.test.Bus");
    bus.CallStatic("listen", proxy);
    EXPECT_TRUE(bus.CallStatic<bool>("same", proxy));

    const JavaValue args[] = {JavaValue("ping")};
    // The call enters from the Java side and ends in RecordingProxy::Invoke, whose result of 1 is
    // the size of events after the first one.
    EXPECT_EQ(held->Call("onEvent", args, JavaTypes::Int).AsInt(), 1);
    EXPECT_EQ(proxy->events, (std::vector<std::string>{"ping"}));
    EXPECT_THAT(JavaFailure([&] { held->Call("onOther", args, JavaTypes::Void); }),
                HasSubstr("no method onOther(java.lang.String) in class com.test.Listener"));
    // A proxy is no instance of an interface it does not implement.
    EXPECT_THAT(JavaFailure([&] { AndroidJavaClass(kCounterClass).CallStatic<std::string>("echo", proxy); }),
                HasSubstr("NoSuchMethodError"));
}

TEST_F(AndroidJavaObjectTest, ObjectArraysTakeHandlesOfTheDeclaredElementClass) {
    auto sink = std::make_shared<SimulatedJavaClass>("com.test.Sink");
    // The parameter is an array of the interface, while the test passes Counter handles. The cast
    // to JavaArray relies on that declared type.
    sink->StaticMethod("count", {"com.test.Countable[]"}, "int", [](JavaArgs args) {
        return JavaValue(static_cast<int32_t>(static_cast<const JavaArray&>(*args[0].AsReference()).Length()));
    });
    AndroidJavaRegistry::Register(sink);
    std::vector<AndroidJavaObject> items{AndroidJavaObject(kCounterClass), AndroidJavaObject(kCounterClass, 2)};
    EXPECT_EQ(AndroidJavaClass("com.test.Sink").CallStatic<int32_t>("count", items), 2);
    // A vector of strings travels as String[], which is no Countable[], and the error names the
    // type that was passed.
    EXPECT_THAT(JavaFailure([] {
                    AndroidJavaClass("com.test.Sink")
                        .CallStatic<int32_t>("count", std::vector<std::string>{"not", "countable"});
                }),
                HasSubstr("no static method count(java.lang.String[])"));
}

TEST_F(AndroidJavaObjectTest, RegistryReplacesRemovesAndResets) {
    // The fixture has already registered this name, so registering it again must replace the
    // entry.
    auto replacement = std::make_shared<SimulatedJavaClass>(kCounterClass);
    AndroidJavaRegistry::Register(replacement);
    EXPECT_EQ(AndroidJavaRegistry::Find(kCounterClass), replacement);
    // The first removal finds the replacement and returns true; the second finds nothing, which
    // shows that the replaced class does not come back.
    EXPECT_TRUE(AndroidJavaRegistry::Unregister(kCounterClass));
    EXPECT_FALSE(AndroidJavaRegistry::Unregister(kCounterClass));
    EXPECT_THROW(AndroidJavaClass{kCounterClass}, AndroidJavaException);

    // A reset drops classes added by tests but leaves the simulated platform classes, such as
    // Context, available.
    AndroidJavaRegistry::ResetForTests();
    EXPECT_EQ(AndroidJavaRegistry::Find(kCounterClass), nullptr);
    EXPECT_NE(AndroidJavaRegistry::Find("android.content.Context"), nullptr);
}

} // namespace
