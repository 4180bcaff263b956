/*
 * Implements the untyped half of Java object handles, and the conversions between C++ values and
 * JavaValue that the header's templates rely on. A call turns its arguments into JavaValues,
 * checks that the handle is live, and goes to the object for instance members or to the simulated
 * class for static ones. The result then comes back through a Return specialization. Copies of a
 * handle share one Handle block, so disposal and the cached raw reference are seen by all of them.
 */
#include "platform/android/AndroidJavaObject.h"

#include "kiln/base/Exceptions.h"
#include "platform/android/AndroidJavaException.h"
#include "platform/android/AndroidJavaProxy.h"
#include "platform/android/AndroidJavaRegistry.h"
#include "platform/android/JavaInstance.h"
#include "platform/android/SimulatedJavaClass.h"

#include <atomic>
#include <mutex>

namespace KilnEngine {

// Shared state of all copies of one AndroidJavaObject. Which of object and cls is set decides what
// the handle can do: instance members need object, static members need cls, and an ordinary
// instance has both.
struct AndroidJavaObject::Handle {
    JavaReference object;                     // null for a class handle
    std::shared_ptr<SimulatedJavaClass> cls;  // null for strings, arrays, proxies
    std::string className;
    std::atomic<bool> disposed{false};
    // Guards raw, which is created on demand in GetRawObject and cleared in ReleaseRaw.
    std::mutex rawLock;
    IntPtr raw = AndroidJNI::Null;

    // Covers handles that are dropped without Dispose: the global reference goes away with the
    // last copy.
    ~Handle() { ReleaseRaw(); }

    // Runs from the destructor, so nothing may escape it. Clearing raw at the end makes a second
    // call do nothing, which is what happens when the destructor follows Dispose.
    void ReleaseRaw() noexcept {
        std::lock_guard<std::mutex> guard(rawLock);
        if (raw == AndroidJNI::Null) return;
        try {
            AndroidJNI::DeleteGlobalRef(raw);
        } catch (...) {
            // The reference table was reset under us (tests); nothing left to release.
        }
        raw = AndroidJNI::Null;
    }
};

// ---- conversions ----

namespace JavaConvert {

JavaValue ToJava(const JavaReference& object) {
    return JavaValue(object);
}

JavaValue ToJava(const AndroidJavaObject& object) {
    // The null check has to come first: a null handle passes as Java null, while a disposed one is
    // an error. A class handle has no object, so it passes a null reference.
    if (object.IsNull()) return {};
    if (object.IsDisposed())
        throw System::ObjectDisposedException("AndroidJavaObject of " + object.ClassName() +
                                              " was disposed; it cannot be passed to Java");
    return JavaValue(object.Object());
}

JavaValue ToJavaProxy(const std::shared_ptr<AndroidJavaProxy>& proxy) {
    if (!proxy) return {};
    return JavaValue(proxy->JavaObject());
}

JavaValue ToJava(const std::optional<std::string>& value) {
    return value ? JavaValue(*value) : JavaValue();
}

namespace {

// The Java element type is passed in because the elements cannot supply it when the vector is
// empty: an empty vector of strings still becomes a String array of length 0. A disposed handle
// among the values makes the whole conversion throw.
template <class T>
JavaValue ArrayOf(std::string_view elementType, const std::vector<T>& values) {
    std::vector<JavaValue> elements;
    elements.reserve(values.size());
    for (const T& value : values) elements.push_back(ToJava(value));
    return JavaValue(std::make_shared<JavaArray>(std::string(elementType), std::move(elements)));
}

} // namespace

JavaValue ToJava(const std::vector<int64_t>& values) {
    return ArrayOf(JavaTypes::Long, values);
}

JavaValue ToJava(const std::vector<int32_t>& values) {
    return ArrayOf(JavaTypes::Int, values);
}

JavaValue ToJava(const std::vector<std::string>& values) {
    return ArrayOf(JavaTypes::String, values);
}

JavaValue ToJava(const std::vector<std::optional<std::string>>& values) {
    return ArrayOf(JavaTypes::String, values);
}

JavaValue ToJava(const std::vector<AndroidJavaObject>& values) {
    return ArrayOf(JavaTypes::Object, values);
}

// Returns a copy of the elements, so the result does not depend on the array staying alive. A null
// array gives an empty vector, and a reference to something other than an array is a
// ClassCastException.
std::vector<JavaValue> ArrayElements(const JavaValue& value) {
    if (value.IsNull()) return {};
    JavaReference object = value.AsReference();
    const auto* array = dynamic_cast<const JavaArray*>(object.get());
    if (!array)
        throw AndroidJavaException::Of(AndroidJavaException::ClassCastException,
                                       object->ClassName() + " is not an array");
    return array->Elements();
}

std::vector<int64_t> Return<std::vector<int64_t>>::From(const JavaValue& value) {
    std::vector<int64_t> values;
    for (const JavaValue& element : ArrayElements(value)) values.push_back(element.AsLong());
    return values;
}

std::vector<int32_t> Return<std::vector<int32_t>>::From(const JavaValue& value) {
    std::vector<int32_t> values;
    for (const JavaValue& element : ArrayElements(value)) values.push_back(element.AsInt());
    return values;
}

// Null elements become empty strings, so {"a", null} reads as {"a", ""}. Callers that must tell
// the two apart use the optional form below, which gives {"a", nullopt}.
std::vector<std::string> Return<std::vector<std::string>>::From(const JavaValue& value) {
    std::vector<std::string> values;
    for (const JavaValue& element : ArrayElements(value))
        values.push_back(element.IsNull() ? std::string() : element.AsString());
    return values;
}

std::vector<std::optional<std::string>> Return<std::vector<std::optional<std::string>>>::From(
    const JavaValue& value) {
    std::vector<std::optional<std::string>> values;
    for (const JavaValue& element : ArrayElements(value)) {
        if (element.IsNull()) {
            values.emplace_back();
        } else {
            values.emplace_back(element.AsString());
        }
    }
    return values;
}

} // namespace JavaConvert

// ---- handles ----

AndroidJavaObject::AndroidJavaObject(JavaReference object) {
    if (!object) return;
    auto handle = std::make_shared<Handle>();
    // The class and its name are read before the object is moved into the handle, since the
    // pointer is empty afterwards.
    handle->cls = object->Class();
    handle->className = object->ClassName();
    handle->object = std::move(object);
    m_Handle = std::move(handle);
}

// The result has its own Handle, so disposing it neither releases the given reference nor affects
// the handle that produced it. Null gives a null handle, and a stale number throws from Resolve.
AndroidJavaObject AndroidJavaObject::FromRawObject(IntPtr reference) {
    return AndroidJavaObject(AndroidJNI::Resolve(reference));
}

// Leaves object null, which is how the instance calls below recognize a class handle.
std::shared_ptr<AndroidJavaObject::Handle> AndroidJavaObject::ClassHandle(std::string_view className) {
    std::shared_ptr<SimulatedJavaClass> cls = AndroidJavaRegistry::Find(className);
    if (!cls) throw AndroidJavaException::Of(AndroidJavaException::ClassNotFoundException, className);
    auto handle = std::make_shared<Handle>();
    handle->className = cls->Name();
    handle->cls = std::move(cls);
    return handle;
}

AndroidJavaObject AndroidJavaObject::Construct(std::string_view className, std::vector<JavaValue> args) {
    std::shared_ptr<SimulatedJavaClass> cls = AndroidJavaRegistry::Find(className);
    if (!cls) throw AndroidJavaException::Of(AndroidJavaException::ClassNotFoundException, className);
    return AndroidJavaObject(JavaReference(cls->Construct(args)));
}

bool AndroidJavaObject::IsDisposed() const noexcept {
    return m_Handle && m_Handle->disposed.load();
}

// Still answers after Dispose, because the name is stored in the handle; the disposed-handle
// messages depend on that.
std::string AndroidJavaObject::ClassName() const {
    return m_Handle ? m_Handle->className : std::string();
}

JavaReference AndroidJavaObject::Object() const {
    return m_Handle ? m_Handle->object : nullptr;
}

// Every member access goes through here first. The returned reference stays valid only while some
// copy still holds the handle.
const AndroidJavaObject::Handle& AndroidJavaObject::Live(std::string_view member) const {
    if (!m_Handle)
        throw System::NullReferenceException("AndroidJavaObject is null; cannot use '" + std::string(member) + "'");
    if (m_Handle->disposed.load())
        throw System::ObjectDisposedException("AndroidJavaObject of " + m_Handle->className +
                                              " was disposed; cannot use '" + std::string(member) + "'");
    return *m_Handle;
}

JavaValue AndroidJavaObject::CallValue(std::string_view method, std::vector<JavaValue> args,
                                       std::string_view returnType) const {
    const Handle& handle = Live(method);
    // A class handle has no object to call on (the methods of java.lang.Class are not simulated).
    if (!handle.object) throw JavaErrors::NoSuchMethod("java.lang.Class", method, args, returnType, false);
    return handle.object->Call(method, args, returnType);
}

JavaValue AndroidJavaObject::CallStaticValue(std::string_view method, std::vector<JavaValue> args,
                                             std::string_view returnType) const {
    const Handle& handle = Live(method);
    // Works on an instance handle as well as a class handle, since both carry cls. Strings, arrays
    // and proxies have none, so the error names their own class.
    if (!handle.cls) throw JavaErrors::NoSuchMethod(handle.className, method, args, returnType, true);
    return handle.cls->CallStatic(method, args, returnType);
}

JavaValue AndroidJavaObject::GetValue(std::string_view field, std::string_view type) const {
    const Handle& handle = Live(field);
    if (!handle.object) throw JavaErrors::NoSuchField("java.lang.Class", field, type, false);
    return handle.object->GetField(field, type);
}

void AndroidJavaObject::SetValue(std::string_view field, const JavaValue& value) const {
    const Handle& handle = Live(field);
    // No type was requested for a write, so the error reports the type of the value instead.
    if (!handle.object) throw JavaErrors::NoSuchField("java.lang.Class", field, value.TypeName(), false);
    handle.object->SetField(field, value);
}

JavaValue AndroidJavaObject::GetStaticValue(std::string_view field, std::string_view type) const {
    const Handle& handle = Live(field);
    if (!handle.cls) throw JavaErrors::NoSuchField(handle.className, field, type, true);
    return handle.cls->GetStatic(field, type);
}

void AndroidJavaObject::SetStaticValue(std::string_view field, const JavaValue& value) const {
    const Handle& handle = Live(field);
    if (!handle.cls) throw JavaErrors::NoSuchField(handle.className, field, value.TypeName(), true);
    handle.cls->SetStatic(field, value);
}

// The reference belongs to the handle: repeated calls return the same number, and callers should
// not delete it. The const_cast is there because the method is const but fills the cache on first
// use.
AndroidJavaObject::IntPtr AndroidJavaObject::GetRawObject() const {
    Handle& handle = const_cast<Handle&>(Live("GetRawObject"));
    if (!handle.object) return AndroidJNI::Null;
    // Without the lock, two first calls could each create a global reference, and the one
    // overwritten would never be released.
    std::lock_guard<std::mutex> guard(handle.rawLock);
    if (handle.raw == AndroidJNI::Null) handle.raw = AndroidJNI::NewGlobalRef(handle.object);
    return handle.raw;
}

void AndroidJavaObject::Dispose() {
    // The exchange lets only the first Dispose among all copies go on to the release.
    if (!m_Handle || m_Handle->disposed.exchange(true)) return;
    m_Handle->ReleaseRaw();
    // The raw reference and this pointer each keep the Java object alive, so both have to go.
    m_Handle->object.reset();
}

} // namespace KilnEngine
