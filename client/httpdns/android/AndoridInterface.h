#pragma once
// HttpDns::AndoridInterface: a general Java callback proxy for an interface
// named at construction. The Java side calls JavaObjectCallBack,
// BoolCallBack, IntCallBack and FloatCallBack, which run their callback at
// once on the calling thread, and StringCallBack, ByteCallBack,
// DebugCallBack, ResultCallBack and DnsResultCallBack, which (when their
// callback is set) queue the call on the main-thread queue; the callback is
// read again when the queued call runs. Construct on the main thread.

#include "foundation/manager/DelegateManager.h"
#include "kiln/engine/Ref.h"
#include "platform/android/AndroidJavaObject.h"
#include "platform/android/AndroidJavaProxy.h"

#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace HttpDns {

class AndoridInterface : public KilnEngine::AndroidJavaProxy {
public:
    using JavaObjectCallback = std::function<void(const KilnEngine::AndroidJavaObject& object)>;
    using StringCallback = std::function<void(const std::string& err, const std::string& data)>;
    using IntCallback = std::function<void(int32_t value)>;
    using FloatCallback = std::function<void(float value)>;
    using ByteCallback = std::function<void(const std::string& err, const std::vector<uint8_t>& bytes)>;
    using DebugCallback = std::function<void(const std::string& text)>;
    using BoolCallback = std::function<void(bool value)>;
    using ResultCallback =
        std::function<void(bool ok, const std::string& err, const std::string& data, int32_t timeSpan)>;
    using DnsResultCallback = std::function<void(bool ok, const std::string& host, const std::string& ip,
                                                 const std::string& networkInfo, const std::string& log,
                                                 int32_t timeSpan)>;

    explicit AndoridInterface(std::string javaInterface);

    // Callback fields; set them on the main thread.
    void set_javaObjectCallBack(JavaObjectCallback callback);
    void set_stringCallBack(StringCallback callback);
    void set_intCallBack(IntCallback callback);
    void set_floatCallBack(FloatCallback callback);
    void set_byteCallBack(ByteCallback callback);
    void set_debugCallBack(DebugCallback callback);
    void set_boolCallBack(BoolCallback callback);
    void set_resultCallBack(ResultCallback callback);
    void set_dnsResultCallBack(DnsResultCallback callback);

    // What the Java side calls.
    void JavaObjectCallBack(const KilnEngine::AndroidJavaObject& object);
    void BoolCallBack(bool value);
    void IntCallBack(int32_t value);
    void FloatCallBack(float value);
    void StringCallBack(const std::string& err, const std::string& data);
    void ByteCallBack(const std::string& err, const std::vector<uint8_t>& bytes);
    void DebugCallBack(const std::string& text);
    void ResultCallBack(bool ok, const std::string& err, const std::string& data, int32_t timeSpan);
    void DnsResultCallBack(bool ok, const std::string& host, const std::string& ip, const std::string& networkInfo,
                           const std::string& log, int32_t timeSpan);

    KilnEngine::JavaValue Invoke(const std::string& methodName, KilnEngine::JavaArgs args) override;

private:
    template <class Callback>
    Callback Read(const Callback& field) const {
        std::lock_guard<std::mutex> guard(m_Lock);
        return field;
    }
    template <class Callback>
    void Write(Callback& field, Callback value) {
        std::lock_guard<std::mutex> guard(m_Lock);
        field = std::move(value);
    }
    // Queues `call` on the main thread when `field` is set now.
    template <class Callback, class Call>
    void Queue(const Callback& field, Call call);

    KilnEngine::Ref<DelegateManager> m_DelegateMgr;
    mutable std::mutex m_Lock;
    JavaObjectCallback m_javaObjectCallBack;
    StringCallback m_stringCallBack;
    IntCallback m_intCallBack;
    FloatCallback m_floatCallBack;
    ByteCallback m_byteCallBack;
    DebugCallback m_debugCallBack;
    BoolCallback m_boolCallBack;
    ResultCallback m_resultCallBack;
    DnsResultCallback m_dnsResultCallBack;
};

} // namespace HttpDns
