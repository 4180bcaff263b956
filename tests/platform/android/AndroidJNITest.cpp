/*
 * Exercises raw Java references: taking them from handles, reading array elements and strings
 * through them, and releasing them. The fixture registers a simulated class whose static methods
 * return arrays; the tests wrap a result in an AndroidJavaObject, take its raw reference and pass
 * that to AndroidJNI. The reference taken from a handle is global and goes stale when the handle
 * is disposed, while element reads and NewStringUTF give local references that the caller must
 * delete.
 */
#include "AndroidJavaTestSupport.h"

#include "kiln/base/Exceptions.h"
#include "platform/android/AndroidJavaClass.h"
#include "platform/android/AndroidJavaException.h"
#include "platform/android/JavaInstance.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

using namespace KilnEngine;

namespace {

class AndroidJNITest : public PlatformTests::AndroidJavaTest {
protected:
    // The base constructor has already reset the registry when this body runs, so the registration
    // lasts for the test.
    AndroidJNITest() {
        auto cls = std::make_shared<SimulatedJavaClass>("com.test.Messages");
        cls->StaticMethod("invoke", {}, std::string(JavaTypes::StringArray), [](JavaArgs) {
            // The default JavaValue is a Java null, so the array holds one string and one null.
            return JavaValue(std::make_shared<JavaArray>(std::string(JavaTypes::String),
                                                         std::vector<JavaValue>{"result", JavaValue()}));
        });
        cls->StaticMethod("numbers", {}, std::string(JavaTypes::LongArray), [](JavaArgs) {
            return JavaValue(std::make_shared<JavaArray>(std::string(JavaTypes::Long), std::vector<JavaValue>{1L}));
        });
        AndroidJavaRegistry::Register(cls);
    }

    // What a reader of a String[] through raw references does: every element
    // read, every element's local reference deleted.
    static std::vector<std::optional<std::string>> ReadStrings(AndroidJNI::IntPtr array) {
        std::vector<std::optional<std::string>> values;
        const int32_t length = AndroidJNI::GetArrayLength(array);
        for (int32_t i = 0; i < length; ++i) {
            AndroidJNI::IntPtr element = AndroidJNI::GetObjectArrayElement(array, i);
            // A null element becomes an empty optional, which keeps it apart from an empty string.
            if (element == AndroidJNI::Null) {
                values.emplace_back();
            } else {
                values.emplace_back(AndroidJNI::GetStringUTFChars(element));
            }
            // Also reached for null elements, which DeleteLocalRef accepts without throwing.
            AndroidJNI::DeleteLocalRef(element);
        }
        return values;
    }
};

TEST_F(AndroidJNITest, StringArraysReadThroughRawReferencesLeaveNoReferenceBehind) {
    AndroidJavaObject result = AndroidJavaClass("com.test.Messages").CallStatic<AndroidJavaObject>("invoke");
    const AndroidJNI::IntPtr raw = result.GetRawObject();
    EXPECT_EQ(raw, result.GetRawObject()) << "one raw reference per handle";
    EXPECT_EQ(ReadStrings(raw), (std::vector<std::optional<std::string>>{"result", std::nullopt}));
    EXPECT_EQ(AndroidJNI::LocalReferenceCount(), 0u);
    // The remaining global is the one behind raw; asking for it twice did not add another.
    EXPECT_EQ(AndroidJNI::GlobalReferenceCount(), 1u);

    result.Dispose();
    EXPECT_EQ(AndroidJNI::GlobalReferenceCount(), 0u);
    EXPECT_THROW(AndroidJNI::GetArrayLength(raw), System::ArgumentException) << "stale after Dispose";
}

TEST_F(AndroidJNITest, MisuseFailsInsteadOfCrashing) {
    AndroidJavaObject result = AndroidJavaClass("com.test.Messages").CallStatic<AndroidJavaObject>("invoke");
    const AndroidJNI::IntPtr raw = result.GetRawObject();
    // A try block is used because the Java message is compared as well as the exception type.
    try {
        AndroidJNI::GetObjectArrayElement(raw, 2);
        FAIL() << "index 2 of 2 was read";
    } catch (const AndroidJavaException& e) {
        EXPECT_EQ(e.Message(), "java.lang.ArrayIndexOutOfBoundsException: length=2; index=2");
    }
    const AndroidJNI::IntPtr element = AndroidJNI::GetObjectArrayElement(raw, 0);
    AndroidJNI::DeleteLocalRef(element);
    EXPECT_THROW(AndroidJNI::DeleteLocalRef(element), System::ArgumentException) << "double release";
    EXPECT_THROW(AndroidJNI::DeleteLocalRef(raw), System::ArgumentException) << "a global is no local";
    EXPECT_THROW(AndroidJNI::GetStringUTFChars(raw), System::ArgumentException) << "an array is no string";
    EXPECT_THROW(AndroidJNI::GetArrayLength(AndroidJNI::Null), System::NullReferenceException);
    EXPECT_NO_THROW(AndroidJNI::DeleteLocalRef(AndroidJNI::Null));

    AndroidJavaObject numbers = AndroidJavaClass("com.test.Messages").CallStatic<AndroidJavaObject>("numbers");
    EXPECT_EQ(AndroidJNI::GetArrayLength(numbers.GetRawObject()), 1);
    // The array is a long[], so its elements are not objects: the read is refused although index 0
    // exists and the length can be read.
    EXPECT_THROW(AndroidJNI::GetObjectArrayElement(numbers.GetRawObject(), 0), System::ArgumentException);
}

TEST_F(AndroidJNITest, RawReferencesGiveHandlesAndStringsBack) {
    const AndroidJNI::IntPtr text = AndroidJNI::NewStringUTF("héllo");
    // The accented letter takes two bytes in UTF-8 but one UTF-16 unit, so Java's length is 5
    // although the C++ string has 6 bytes.
    EXPECT_EQ(AndroidJNI::GetStringChars(text), "héllo");
    AndroidJavaObject handle = AndroidJavaObject::FromRawObject(text);
    EXPECT_EQ(handle.Call<int32_t>("length"), 5);
    AndroidJNI::DeleteLocalRef(text);
    EXPECT_EQ(handle.Call<std::string>("toString"), "héllo") << "the handle holds its own reference";
    // A null reference gives a null handle instead of an exception.
    EXPECT_TRUE(AndroidJavaObject::FromRawObject(AndroidJNI::Null).IsNull());
}

} // namespace
