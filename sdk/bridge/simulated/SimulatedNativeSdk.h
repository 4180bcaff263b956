#pragma once
// The native side of the bridge, in memory: the Java class
// "com.marlo.brenn.cross.kiln.KilnCrossAdapter" ("invoke", "consume",
// "unref") over a native SDK that tests fill with C++ service
// implementations. It never answers success by default: an unknown object or
// method, a wrong argument count or a malformed argument is an error element
// in the SDK's error JSON.
//
// - Reference -1, the native service manager, answers "findDefaultService"
//   (name) and "findService"(name, extra) with a new native object
//   {"__ref":n,"__type":"remotePlatform"} of an installed service, or an
//   absent element (a build without that module).
// - Services dispatch by native method name through skeletons generated
//   from the contract table; arguments are decoded strictly by their
//   declared type, the implementation is called, the result is answered in
//   the bridge's forms (numbers and "true"/"false" as text, the rest as JSON;
//   awaitables, callables and handles as new native objects).
// - A native awaitable runs its operation again on each "await" and queues
//   "onSubscribe" (a handle answering "cancel" and "isCanceled"), then the
//   outcome, then the release of the awaiter; SetAwaitOrder scripts others.
// - Program listeners and callbacks it is handed are held by reference and
//   called through queued type 1 messages; releases are type 2 messages.
// - Raw per-method handlers and per-operation handlers replace the
//   implementation where a test needs to; every "invoke" is logged.
//
// Thread-safe: state is guarded, implementations run without the lock.

#include "platform/android/SimulatedJavaClass.h"
#include "sdk/bridge/api/IPlatform.h"
#include "sdk/bridge/types/BridgeTypes.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <typeindex>
#include <vector>

namespace Wendal::Platform::Simulated {

struct NativeSkeleton;

class SimulatedNativeSdk : public std::enable_shared_from_this<SimulatedNativeSdk> {
public:
    static constexpr const char* AdapterClassName = "com.marlo.brenn.cross.kiln.KilnCrossAdapter";
    static constexpr const char* MessageClassName = "com.marlo.brenn.cross.kiln.KilnCrossMessage";

    using RawHandler = std::function<Cross::Api::InvokeResult(const Cross::Api::ArgStrings& args)>;
    using OperationHandler = std::function<Cross::Api::Boxed(std::span<const Cross::Api::Boxed> args)>;
    enum class AwaitStep { Subscribe, Outcome, Release };

    struct Message {
        int32_t MessageType = 0;
        int64_t Ref = 0;
        std::string FuncName;
        Cross::Api::ArgStrings Params;
    };
    struct InvokeRecord {
        int64_t Ref = 0;
        std::string FuncName;
        Cross::Api::ArgStrings Args;
    };

    // A fresh native SDK without services, registered as the Java adapter
    // class (and its message class) of the interop stand-in.
    static std::shared_ptr<SimulatedNativeSdk> Install();
    // The one installed last, or null.
    static std::shared_ptr<SimulatedNativeSdk> Current();
    // Unregisters the classes and forgets the SDK.
    static void ResetForTests();

    // The implementation of a service, for the default provider ("") or a named one.
    template <Cross::Api::ContractInterface T>
    void AddService(std::shared_ptr<T> implementation, std::string extra = {}) {
        AddService(std::type_index(typeid(T)), Cross::Api::Boxed::Of<std::shared_ptr<T>>(std::move(implementation)),
                   std::move(extra));
    }
    void AddService(std::type_index interfaceType, Cross::Api::Boxed implementation, std::string extra);
    // A service found by its native name whose operations only the handlers
    // below answer; without one an operation is an error.
    void AddHandledService(std::string_view serviceName, std::string extra = {});

    // Answers `nativeMethod` of the service itself, raw, before any decoding
    // (service name "": the service manager).
    void SetRawHandler(std::string serviceName, std::string nativeMethod, RawHandler handler);
    // Answers the operation after strict decoding, in place of the implementation.
    void SetOperationHandler(std::string serviceName, std::string nativeMethod, OperationHandler handler);
    void SetAwaitOrder(std::vector<AwaitStep> order);

    // Messages to the program: a call of a program object, or its release.
    void QueueCall(int64_t programRef, std::string funcName, Cross::Api::ArgStrings params);
    void QueueRelease(int64_t programRef);

    // Off: no invoke log and no Java call records (a benchmark's busy SDK).
    void SetRecording(bool enabled);

    // What the Java class calls.
    Cross::Api::InvokeResult Invoke(int64_t ref, const std::string& funcName, const Cross::Api::ArgStrings& args);
    std::optional<Message> Consume();
    void UnRef(int64_t ref);

    std::vector<InvokeRecord> InvokeLog() const;
    void ClearInvokeLog();
    // Releases of native objects the program sent, in order.
    std::vector<int64_t> UnrefLog() const;
    // Native objects alive (services found, awaitables, handles, callables).
    size_t LiveObjectCount() const;
    size_t PendingMessageCount() const;
    // Program references held and not yet released.
    std::set<int64_t> HeldProgramReferences() const;
    const std::shared_ptr<KilnEngine::SimulatedJavaClass>& AdapterClass() const { return m_AdapterClass; }

    // Parts of the SDK's own working, reached by its helpers.
    struct NativeObject;
    class Codec;
    class AwaitSession;

private:
    SimulatedNativeSdk() = default;

    Cross::Api::InvokeResult Dispatch(int64_t ref, const std::string& funcName, const Cross::Api::ArgStrings& args);
    Cross::Api::InvokeResult ServiceManagerCall(const std::string& funcName, const Cross::Api::ArgStrings& args);
    Cross::Api::InvokeResult ServiceCall(const NativeObject& object, const std::string& funcName,
                                         const Cross::Api::ArgStrings& args);
    Cross::Api::InvokeResult AwaitCall(const NativeObject& object, const std::string& funcName,
                                       const Cross::Api::ArgStrings& args);
    Cross::Api::InvokeResult HandleCall(const NativeObject& object, const std::string& funcName,
                                        const Cross::Api::ArgStrings& args);
    Cross::Api::InvokeResult CallableCall(const NativeObject& object, const std::string& funcName,
                                          const Cross::Api::ArgStrings& args);

    // A new native object; its reference JSON.
    std::string Register(std::shared_ptr<NativeObject> object);
    void Hold(int64_t programRef);

    mutable std::mutex m_Lock;
    std::shared_ptr<KilnEngine::SimulatedJavaClass> m_AdapterClass;
    std::shared_ptr<KilnEngine::SimulatedJavaClass> m_MessageClass;
    // service name -> extra ("" = default) -> implementation
    std::map<std::string, std::map<std::string, Cross::Api::Boxed, std::less<>>, std::less<>> m_Services;
    std::map<std::pair<std::string, std::string>, RawHandler> m_RawHandlers;
    std::map<std::pair<std::string, std::string>, OperationHandler> m_OperationHandlers;
    std::vector<AwaitStep> m_AwaitOrder{AwaitStep::Subscribe, AwaitStep::Outcome, AwaitStep::Release};
    std::map<int64_t, std::shared_ptr<NativeObject>> m_Objects;
    int64_t m_NextId = 1;
    std::deque<Message> m_Messages;
    std::set<int64_t> m_Held;
    std::vector<InvokeRecord> m_InvokeLog;
    std::vector<int64_t> m_UnrefLog;
    bool m_Recording = true;
};

} // namespace Wendal::Platform::Simulated
