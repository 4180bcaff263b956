#pragma once
// KilnEngine::AndroidJNI: raw Java references and the few JNI operations
// code reads them with (array length and elements, string contents, local
// reference release). A raw reference is an opaque number; the table behind
// it counts live local and global references so tests can see a leak or a
// double release. Where real JNI would crash (a stale or wrong reference)
// this one throws System::ArgumentException. Any thread.

#include "platform/android/JavaValue.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace KilnEngine {

class AndroidJNI {
public:
    using IntPtr = std::intptr_t;
    static constexpr IntPtr Null = 0;

    // A new local reference to the object (Null for null).
    static IntPtr NewLocalRef(const JavaReference& object);
    static void DeleteLocalRef(IntPtr reference);
    // Global references back object handles (AndroidJavaObject::GetRawObject).
    static IntPtr NewGlobalRef(const JavaReference& object);
    static void DeleteGlobalRef(IntPtr reference);

    // The object behind a live reference; null for Null.
    static JavaReference Resolve(IntPtr reference);

    static int32_t GetArrayLength(IntPtr array);
    // A new local reference to the element (Null for a null element);
    // java.lang.ArrayIndexOutOfBoundsException outside the array.
    static IntPtr GetObjectArrayElement(IntPtr array, int32_t index);
    // The text of a java.lang.String.
    static std::string GetStringUTFChars(IntPtr string);
    static std::string GetStringChars(IntPtr string) { return GetStringUTFChars(string); }
    static IntPtr NewStringUTF(std::string_view text);

    static size_t LocalReferenceCount();
    static size_t GlobalReferenceCount();
    // Forgets every reference (numbers are never reused).
    static void ResetForTests();
};

} // namespace KilnEngine
