/*
 * Turns calls from Java into C++ callbacks held in mutex-guarded fields. Invoke picks a handler by
 * method name and argument count and converts the arguments; the handler then runs its callback
 * directly or hands it to Queue for the main thread. Java may call from another thread while the
 * main thread replaces a callback, so the fields are reached through Read and Write, and callbacks
 * run on a copy with the lock released.
 */
#include "client/httpdns/android/AndoridInterface.h"

#include "foundation/manager/ManagerBuilder.h"

#include <memory>

namespace HttpDns {

namespace {

using KilnEngine::JavaConvert::Return;

std::string Text(const KilnEngine::JavaValue& value) {
    return Return<std::string>::From(value);
}

} // namespace

AndoridInterface::AndoridInterface(std::string javaInterface)
    : AndroidJavaProxy(std::move(javaInterface)), m_DelegateMgr(ManagerBuilder::Get<DelegateManager>()) {}

// An empty function clears the field. Write replaces it under the lock that Read takes, so a Java
// thread copying the field gets the old callback or the new one, not a half-written one.
void AndoridInterface::set_javaObjectCallBack(JavaObjectCallback callback) { Write(m_javaObjectCallBack, std::move(callback)); }
void AndoridInterface::set_stringCallBack(StringCallback callback) { Write(m_stringCallBack, std::move(callback)); }
void AndoridInterface::set_intCallBack(IntCallback callback) { Write(m_intCallBack, std::move(callback)); }
void AndoridInterface::set_floatCallBack(FloatCallback callback) { Write(m_floatCallBack, std::move(callback)); }
void AndoridInterface::set_byteCallBack(ByteCallback callback) { Write(m_byteCallBack, std::move(callback)); }
void AndoridInterface::set_debugCallBack(DebugCallback callback) { Write(m_debugCallBack, std::move(callback)); }
void AndoridInterface::set_boolCallBack(BoolCallback callback) { Write(m_boolCallBack, std::move(callback)); }
void AndoridInterface::set_resultCallBack(ResultCallback callback) { Write(m_resultCallBack, std::move(callback)); }
void AndoridInterface::set_dnsResultCallBack(DnsResultCallback callback) { Write(m_dnsResultCallBack, std::move(callback)); }

// Checks the field twice: here on the calling thread, to skip queueing when nobody listens, and
// again in the queued call, where a callback replaced in between gets the answer and a cleared one
// drops it.
template <class Callback, class Call>
void AndoridInterface::Queue(const Callback& field, Call call) {
    if (!Read(field)) return;
    // The Java side reaches only shared proxies; the queued call keeps this one alive.
    std::shared_ptr<AndroidJavaProxy> self = weak_from_this().lock();
    // Null once the last owner has let go; a call queued then would hold a dangling reference to
    // the field.
    if (!self) return;
    // field is captured by reference: it is a member of this object, so it stays valid as long as
    // self is held.
    DelegateManager::Add([self, &field, call = std::move(call)] {
        auto& owner = static_cast<const AndoridInterface&>(*self);
        if (Callback current = owner.Read(field)) call(current);
    });
}

// The callback is copied out first, so it may set or clear its own field without deadlocking on
// m_Lock, which is not recursive.
void AndoridInterface::JavaObjectCallBack(const KilnEngine::AndroidJavaObject& object) {
    if (auto callback = Read(m_javaObjectCallBack)) callback(object);
}

void AndoridInterface::BoolCallBack(bool value) {
    if (auto callback = Read(m_boolCallBack)) callback(value);
}

void AndoridInterface::IntCallBack(int32_t value) {
    if (auto callback = Read(m_intCallBack)) callback(value);
}

void AndoridInterface::FloatCallBack(float value) {
    if (auto callback = Read(m_floatCallBack)) callback(value);
}

// err and data are captured by value, since the strings Invoke passes are gone by the time the
// queued call runs.
void AndoridInterface::StringCallBack(const std::string& err, const std::string& data) {
    Queue(m_stringCallBack, [err, data](const StringCallback& callback) { callback(err, data); });
}

void AndoridInterface::ByteCallBack(const std::string& err, const std::vector<uint8_t>& bytes) {
    Queue(m_byteCallBack, [err, bytes](const ByteCallback& callback) { callback(err, bytes); });
}

void AndoridInterface::DebugCallBack(const std::string& text) {
    Queue(m_debugCallBack, [text](const DebugCallback& callback) { callback(text); });
}

void AndoridInterface::ResultCallBack(bool ok, const std::string& err, const std::string& data, int32_t timeSpan) {
    Queue(m_resultCallBack,
          [ok, err, data, timeSpan](const ResultCallback& callback) { callback(ok, err, data, timeSpan); });
}

void AndoridInterface::DnsResultCallBack(bool ok, const std::string& host, const std::string& ip,
                                         const std::string& networkInfo, const std::string& log, int32_t timeSpan) {
    Queue(m_dnsResultCallBack, [ok, host, ip, networkInfo, log, timeSpan](const DnsResultCallback& callback) {
        callback(ok, host, ip, networkInfo, log, timeSpan);
    });
}

// Name and count must both match: StringCallBack with two arguments is handled here, with one it
// goes to the base class like an unknown name.
KilnEngine::JavaValue AndoridInterface::Invoke(const std::string& methodName, KilnEngine::JavaArgs args) {
    const size_t count = args.size();
    if (methodName == "JavaObjectCallBack" && count == 1) {
        JavaObjectCallBack(KilnEngine::AndroidJavaObject(args[0].AsReference()));
    } else if (methodName == "BoolCallBack" && count == 1) {
        BoolCallBack(args[0].AsBoolean());
    } else if (methodName == "IntCallBack" && count == 1) {
        IntCallBack(args[0].AsInt());
    } else if (methodName == "FloatCallBack" && count == 1) {
        FloatCallBack(args[0].AsFloat());
    } else if (methodName == "StringCallBack" && count == 2) {
        StringCallBack(Text(args[0]), Text(args[1]));
    } else if (methodName == "ByteCallBack" && count == 2) {
        std::vector<uint8_t> bytes;
        // Java bytes are signed; the cast keeps the bit pattern, so -1 becomes 255.
        for (const KilnEngine::JavaValue& element : KilnEngine::JavaConvert::ArrayElements(args[1]))
            bytes.push_back(static_cast<uint8_t>(element.AsInt()));
        ByteCallBack(Text(args[0]), bytes);
    } else if (methodName == "DebugCallBack" && count == 1) {
        DebugCallBack(Text(args[0]));
    } else if (methodName == "ResultCallBack" && count == 4) {
        ResultCallBack(args[0].AsBoolean(), Text(args[1]), Text(args[2]), args[3].AsInt());
    } else if (methodName == "DnsResultCallBack" && count == 6) {
        DnsResultCallBack(args[0].AsBoolean(), Text(args[1]), Text(args[2]), Text(args[3]), Text(args[4]),
                          args[5].AsInt());
    } else {
        return AndroidJavaProxy::Invoke(methodName, args);
    }
    // The handlers return nothing, so Java gets an empty value.
    return {};
}

} // namespace HttpDns
