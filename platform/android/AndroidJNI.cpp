/*
 * Hands out numbers that stand for Java objects, backed by one process-wide table that holds a
 * shared pointer to the object behind each live number. Creating, releasing, resolving and
 * counting references all take the table's mutex. The array and string readers resolve the number
 * first and then work on the object after the mutex is released. Each reference is tagged local or
 * global and must be released through the call of its own kind.
 */
#include "platform/android/AndroidJNI.h"

#include "kiln/base/Exceptions.h"
#include "platform/android/AndroidJavaException.h"
#include "platform/android/JavaInstance.h"

#include <map>
#include <mutex>

namespace KilnEngine {

namespace {

// Looks like an address and never repeats, so a stale number stays stale.
constexpr AndroidJNI::IntPtr kFirstReference = 0x7f000010;
// Local and global references draw from the same sequence: 0x7f000010, 0x7f000020, 0x7f000030 and
// so on.
constexpr AndroidJNI::IntPtr kReferenceStep = 0x10;

struct Entry {
    JavaReference object;
    bool global;
};

struct Table {
    std::mutex lock;
    std::map<AndroidJNI::IntPtr, Entry> entries;
    AndroidJNI::IntPtr next = kFirstReference;
    // Both counts change under the lock together with the map, so locals + globals equals
    // entries.size().
    size_t locals = 0;
    size_t globals = 0;
};

Table& References() {
    static Table s_Table;
    return s_Table;
}

// Adding the same object twice gives two different numbers, and each needs its own delete. A null
// object takes no number and leaves the counts alone.
AndroidJNI::IntPtr Add(const JavaReference& object, bool global) {
    if (!object) return AndroidJNI::Null;
    Table& table = References();
    std::lock_guard<std::mutex> guard(table.lock);
    const AndroidJNI::IntPtr reference = table.next;
    table.next += kReferenceStep;
    table.entries.emplace(reference, Entry{object, global});
    ++(global ? table.globals : table.locals);
    return reference;
}

void Remove(AndroidJNI::IntPtr reference, bool global, const char* operation) {
    if (reference == AndroidJNI::Null) return;
    Table& table = References();
    std::lock_guard<std::mutex> guard(table.lock);
    auto found = table.entries.find(reference);
    // The kind must match too: a global reference passed to DeleteLocalRef throws. The check comes
    // before the erase, so a failed delete leaves the table and counts as they were.
    if (found == table.entries.end() || found->second.global != global)
        throw System::ArgumentException(std::string("AndroidJNI.") + operation + ", not a live " +
                                        (global ? "global" : "local") + " reference");
    table.entries.erase(found);
    --(global ? table.globals : table.locals);
}

// The returned shared pointer keeps the object alive even if another thread deletes the reference
// meanwhile. A stale number already throws inside Resolve, so a null result here can only come
// from Null.
template <class T>
std::shared_ptr<T> ResolveAs(AndroidJNI::IntPtr reference, const char* operation, const char* what) {
    JavaReference object = AndroidJNI::Resolve(reference);
    if (!object) throw System::NullReferenceException(std::string("AndroidJNI.") + operation + ", null reference");
    auto typed = std::dynamic_pointer_cast<T>(object);
    if (!typed)
        throw System::ArgumentException(std::string("AndroidJNI.") + operation + ", " + object->ClassName() +
                                        " is not " + what);
    return typed;
}

} // namespace

AndroidJNI::IntPtr AndroidJNI::NewLocalRef(const JavaReference& object) {
    return Add(object, false);
}

void AndroidJNI::DeleteLocalRef(IntPtr reference) {
    Remove(reference, false, "DeleteLocalRef");
}

AndroidJNI::IntPtr AndroidJNI::NewGlobalRef(const JavaReference& object) {
    return Add(object, true);
}

void AndroidJNI::DeleteGlobalRef(IntPtr reference) {
    Remove(reference, true, "DeleteGlobalRef");
}

JavaReference AndroidJNI::Resolve(IntPtr reference) {
    if (reference == Null) return nullptr;
    Table& table = References();
    std::lock_guard<std::mutex> guard(table.lock);
    auto found = table.entries.find(reference);
    if (found == table.entries.end())
        throw System::ArgumentException("AndroidJNI, stale or unknown reference " + std::to_string(reference));
    return found->second.object;
}

int32_t AndroidJNI::GetArrayLength(IntPtr array) {
    return static_cast<int32_t>(ResolveAs<JavaArray>(array, "GetArrayLength", "an array")->Length());
}

AndroidJNI::IntPtr AndroidJNI::GetObjectArrayElement(IntPtr array, int32_t index) {
    auto resolved = ResolveAs<JavaArray>(array, "GetObjectArrayElement", "an array");
    // Checked before the index, so an int[] gives ArgumentException whatever the index is.
    if (JavaTypes::IsPrimitive(resolved->ElementType()))
        throw System::ArgumentException("AndroidJNI.GetObjectArrayElement, " + resolved->ClassName() +
                                        " is not an object array");
    // For an array of length 3, index 2 passes, while 3 throws with "length=3; index=3".
    if (index < 0 || static_cast<size_t>(index) >= resolved->Length())
        throw AndroidJavaException::Of("java.lang.ArrayIndexOutOfBoundsException",
                                       "length=" + std::to_string(resolved->Length()) +
                                           "; index=" + std::to_string(index));
    // Every call for a non-null element adds a new local reference, which the caller has to
    // delete.
    return NewLocalRef(resolved->Elements()[static_cast<size_t>(index)].AsReference());
}

std::string AndroidJNI::GetStringUTFChars(IntPtr string) {
    return ResolveAs<JavaString>(string, "GetStringUTFChars", "a java.lang.String")->Text();
}

AndroidJNI::IntPtr AndroidJNI::NewStringUTF(std::string_view text) {
    return NewLocalRef(std::make_shared<JavaString>(std::string(text)));
}

size_t AndroidJNI::LocalReferenceCount() {
    Table& table = References();
    std::lock_guard<std::mutex> guard(table.lock);
    return table.locals;
}

size_t AndroidJNI::GlobalReferenceCount() {
    Table& table = References();
    std::lock_guard<std::mutex> guard(table.lock);
    return table.globals;
}

// The next number is deliberately left alone, so a reference from before the reset cannot match
// one made after it.
void AndroidJNI::ResetForTests() {
    Table& table = References();
    std::lock_guard<std::mutex> guard(table.lock);
    table.entries.clear();
    table.locals = 0;
    table.globals = 0;
}

} // namespace KilnEngine
