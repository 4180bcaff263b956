/*
 * Carries calls between the program and the static methods of a Java adapter class. Outgoing calls
 * run at once on the caller's thread, while releases and the polling for incoming messages go
 * through the RunOnMainThread pump. The platform, the poll and each queued release share one Link,
 * which holds the Java class and the local platform. Until SetLocalPlatform supplies a local
 * platform, the poll fetches nothing, so messages stay on the Java side.
 */
#include "sdk/bridge/platform/AndroidRemotePlatform.h"

#include "kiln/base/Exceptions.h"
#include "kiln/engine/Debug.h"
#include "platform/android/AndroidJNI.h"
#include "sdk/bridge/export/CrossFacadeFactory.h"
#include "sdk/bridge/platform/RunOnMainThread.h"
#include "sdk/core/BrennLogger.h"

#include <exception>
#include <string>

namespace Wendal::Platform {

namespace {

using Cross::Api::ArgStrings;
using KilnEngine::AndroidJNI;
using KilnEngine::AndroidJavaObject;

constexpr const char* InvokeMethod = "invoke";
constexpr const char* ConsumeMethod = "consume";
constexpr const char* UnRefMethod = "unref";

// Releases a handle when its turn ends, however it ends.
class HandleRelease {
public:
    // Keeps a reference, not a copy, so the handle must be declared before its guard; reverse
    // destruction order then disposes it while it still exists.
    explicit HandleRelease(AndroidJavaObject& handle) : m_Handle(handle) {}
    ~HandleRelease() { m_Handle.Dispose(); }
    HandleRelease(const HandleRelease&) = delete;
    HandleRelease& operator=(const HandleRelease&) = delete;

private:
    AndroidJavaObject& m_Handle;
};

// "2 (lengths 5, 12)": what may be logged of arguments.
std::string DescribeArguments(const ArgStrings& args) {
    std::string text = std::to_string(args.size()) + " (lengths ";
    for (size_t i = 0; i < args.size(); ++i) {
        if (i > 0) text += ", ";
        text += args[i] ? std::to_string(args[i]->size()) : "null";
    }
    return text + ")";
}

// A String[] read through its raw reference; null elements stay null.
ArgStrings ReadStringArray(AndroidJNI::IntPtr array) {
    int32_t length = AndroidJNI::GetArrayLength(array);
    ArgStrings strings;
    strings.reserve(static_cast<size_t>(length));
    for (int32_t i = 0; i < length; ++i) {
        // Each call yields a new JNI local reference. Deleting it within the same turn keeps a
        // long array from filling the local reference table.
        AndroidJNI::IntPtr element = AndroidJNI::GetObjectArrayElement(array, i);
        try {
            strings.push_back(element == AndroidJNI::Null ? std::nullopt
                                                          : std::optional<std::string>(AndroidJNI::GetStringUTFChars(element)));
        } catch (...) {
            // Reading the characters or growing the vector can throw, and the delete below would
            // then be skipped.
            AndroidJNI::DeleteLocalRef(element);
            throw;
        }
        AndroidJNI::DeleteLocalRef(element);
    }
    return strings;
}

} // namespace

std::shared_ptr<Cross::Export::ICrossFacade> AndroidRemotePlatform::Create() {
    Cross::Export::CrossFacadeFactory factory;
    return factory.Create(std::make_shared<AndroidRemotePlatform>());
}

AndroidRemotePlatform::AndroidRemotePlatform()
    : m_Link(std::make_shared<Link>(KilnEngine::AndroidJavaClass(AdapterClassName))) {
    // The closure owns the Link instead of capturing this, so the state it polls exists even if
    // the platform object is gone when a frame runs it.
    std::shared_ptr<Link> link = m_Link;
    RunOnMainThread::AddFromAnyThread(RunOnMainThread::PumpFunction([link] { return ConsumePoll(*link); }));
}

void AndroidRemotePlatform::SetLocalPlatform(std::shared_ptr<Cross::Api::ILocalPlatform> localPlatform) {
    std::lock_guard<std::mutex> guard(m_Link->lock);
    // A null puts the poll back to waiting, since ConsumePoll returns before it fetches anything.
    m_Link->LocalPlatform = std::move(localPlatform);
}

Cross::Api::InvokeResult AndroidRemotePlatform::Invoke(int64_t funcRef, const std::string& funcName,
                                                       const ArgStrings& args) {
    Wendal::Cross::Impl::BrennLogger::Log("AndroidNative Invoke CallStatic before funRef = " + std::to_string(funcRef) +
                                          ", funName = " + funcName + ", arg = " + DescribeArguments(args));
    AndroidJavaObject result = m_Link->_adapter.CallStatic<AndroidJavaObject>(InvokeMethod, funcRef, funcName, args);
    // Stands before the null check and the reads, so the throws below release the handle too. The
    // raw reference taken from result is used only while this guard is alive.
    HandleRelease release(result);
    if (!result) throw System::NullReferenceException("AndroidRemotePlatform.Invoke, \"invoke\" of " + funcName + " returned null");
    AndroidJNI::IntPtr array = result.GetRawObject();
    Wendal::Cross::Impl::BrennLogger::Log("AndroidNative Invoke CallStatic after msgArray = " + std::to_string(array));
    ArgStrings elements = ReadStringArray(array);
    // An answer of two strings fills both parts of the result; one string, such as ["a"], gives
    // "a" and an absent second part. Zero or three elements reach the throw.
    if (elements.size() == 2) return {std::move(elements[0]), std::move(elements[1])};
    if (elements.size() == 1) return {std::move(elements[0]), std::nullopt};
    throw System::InvalidOperationException("paramsIntPtrArray.Length must be 1 or 2");
}

void AndroidRemotePlatform::UnRef(int64_t objRef) {
    std::shared_ptr<Link> link = m_Link;
    RunOnMainThread::AddFromAnyThread(RunOnMainThread::PumpFunction([link, objRef] {
        // An exception leaving this function would end the pump's pass before the entry is
        // removed, so the release would run again next frame. Catching it lets the function return
        // true and run just once.
        try {
            link->_adapter.CallStatic<void>(UnRefMethod, objRef);
        } catch (...) {
            KilnEngine::Debug::LogException(std::current_exception());
        }
        return true;
    }));
}

bool AndroidRemotePlatform::ConsumePoll(Link& link) {
    std::shared_ptr<Cross::Api::ILocalPlatform> local;
    {
        // The pointer is copied under the lock and used without it, so a dispatched call may
        // itself use SetLocalPlatform without deadlock. The copy also keeps the local platform
        // alive through the loop; a replacement takes effect at the next poll.
        std::lock_guard<std::mutex> guard(link.lock);
        local = link.LocalPlatform;
    }
    // Not linked to a dispatcher yet: the messages wait.
    if (!local) return false;
    // Drains the queue in one frame: the loop ends when "consume" returns null, and each message's
    // handle is released before the next is fetched.
    while (true) {
        AndroidJavaObject message = link._adapter.CallStatic<AndroidJavaObject>(ConsumeMethod);
        if (!message) break;
        HandleRelease release(message);
        int32_t messageType = message.Get<int32_t>("messageType");
        // A type other than these two matches no branch; the message is released and the loop goes
        // on.
        if (messageType == CallMessage) {
            int64_t ref = message.Get<int64_t>("ref");
            std::string funcName = message.Get<std::string>("funcName");
            try {
                AndroidJavaObject params = message.Get<AndroidJavaObject>("params");
                HandleRelease releaseParams(params);
                ArgStrings arguments = ReadStringArray(params.GetRawObject());
                local->Invoke(ref, funcName, arguments);
            } catch (...) {
                KilnEngine::Debug::LogException(std::current_exception());
            }
        } else if (messageType == ReleaseMessage) {
            local->UnRef(message.Get<int64_t>("ref"));
        }
    }
    // False keeps the poll registered for the next frame.
    return false;
}

} // namespace Wendal::Platform
