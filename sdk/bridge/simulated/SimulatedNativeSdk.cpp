/*
 * Runs the native side of the bridge in memory, with one lock guarding the tables of services,
 * handlers, objects, messages and logs. Invoke logs the call and hands it to Dispatch, which sends
 * the preset reference to the service manager and other references to the method for the object's
 * kind. These decode the arguments, call a handler or the implementation, and encode the result,
 * and a failure on the way becomes the error element in Invoke. A service must be installed and
 * found through the manager before its methods can be called. Messages to the program travel
 * separately, queued here and fetched one by one through Consume.
 */
#include "sdk/bridge/simulated/SimulatedNativeSdk.h"

#include "kiln/base/Exceptions.h"
#include "sdk/bridge/api/GlobalDefine.h"
#include "sdk/bridge/simulated/AwaitSession.h"
#include "sdk/bridge/simulated/KilnCrossAdapterClass.h"
#include "sdk/bridge/simulated/NativeCodec.h"
#include "sdk/bridge/simulated/NativeObject.h"
#include "sdk/bridge/simulated/NativeSkeleton.h"

#include "platform/android/AndroidJavaRegistry.h"

#include <exception>

namespace Wendal::Platform::Simulated {

namespace {

using Cross::Api::Boxed;
using Cross::Api::InvokeResult;
using Cross::Api::Type;
using Cross::Api::TypeOf;

constexpr const char* FindDefaultService = "findDefaultService";
constexpr const char* FindService = "findService";
constexpr const char* AwaitName = "await";
constexpr const char* CancelName = "cancel";
constexpr const char* IsCanceledName = "isCanceled";
constexpr const char* CallName = "call";
constexpr int32_t CallMessage = 1;
constexpr int32_t ReleaseMessage = 2;

// Guards s_Current alone; the state of an SDK instance has its own lock.
std::mutex s_CurrentLock;
std::shared_ptr<SimulatedNativeSdk> s_Current;

// Has to run before arguments are read by index, since the callers take args[0] and args[1] or the
// parameter list without a further bounds check.
void CheckCount(const std::string& funcName, const Cross::Api::ArgStrings& args, size_t expected) {
    if (args.size() != expected) {
        SimulatedNativeSdk::Codec::Fault(SimulatedNativeSdk::Codec::MalformedCall,
                                         funcName + " takes " + std::to_string(expected) + " arguments, got " +
                                             std::to_string(args.size()));
    }
}

// Turns a zero-based index into the count a reader expects: index 0 of "await" gives "argument 1
// of await".
std::string Position(const std::string& funcName, size_t index) {
    return "argument " + std::to_string(index + 1) + " of " + funcName;
}

// Returns the first operation with exactly this name, or null. The pointer refers into the type's
// own method list and isn't owned by the caller.
const Cross::Api::MethodInfo* FindOperation(Type type, std::string_view name) {
    for (const Cross::Api::MethodInfo& method : type->Methods()) {
        if (method.Name == name) return &method;
    }
    return nullptr;
}

} // namespace

std::shared_ptr<SimulatedNativeSdk> SimulatedNativeSdk::Install() {
    // The constructor is private, which rules out std::make_shared.
    std::shared_ptr<SimulatedNativeSdk> sdk(new SimulatedNativeSdk());
    sdk->m_MessageClass = KilnCrossAdapterClass::MakeMessageClass();
    // The SDK must already be owned by a shared pointer here, because the adapter takes a weak
    // pointer from it.
    sdk->m_AdapterClass = KilnCrossAdapterClass::MakeAdapterClass(sdk, sdk->m_MessageClass);
    KilnEngine::AndroidJavaRegistry::Register(sdk->m_MessageClass);
    KilnEngine::AndroidJavaRegistry::Register(sdk->m_AdapterClass);
    std::lock_guard<std::mutex> guard(s_CurrentLock);
    s_Current = sdk;
    return sdk;
}

std::shared_ptr<SimulatedNativeSdk> SimulatedNativeSdk::Current() {
    std::lock_guard<std::mutex> guard(s_CurrentLock);
    return s_Current;
}

void SimulatedNativeSdk::ResetForTests() {
    KilnEngine::AndroidJavaRegistry::Unregister(AdapterClassName);
    KilnEngine::AndroidJavaRegistry::Unregister(MessageClassName);
    std::lock_guard<std::mutex> guard(s_CurrentLock);
    s_Current.reset();
}

// Adding the same service and extra again replaces the implementation for later lookups. An object
// found earlier keeps the value it was given. An interface outside the skeleton table throws.
void SimulatedNativeSdk::AddService(std::type_index interfaceType, Boxed implementation, std::string extra) {
    for (const NativeSkeleton& skeleton : NativeSkeletons()) {
        if (skeleton.InterfaceType != interfaceType) continue;
        std::lock_guard<std::mutex> guard(m_Lock);
        m_Services[std::string(skeleton.ServiceName)].insert_or_assign(std::move(extra), std::move(implementation));
        return;
    }
    throw System::ArgumentException("SimulatedNativeSdk.AddService, not a service of the contract");
}

void SimulatedNativeSdk::AddHandledService(std::string_view serviceName, std::string extra) {
    std::lock_guard<std::mutex> guard(m_Lock);
    // The empty value marks the service as installed, so that looking it up succeeds although
    // there is no implementation behind it.
    m_Services[std::string(serviceName)].insert_or_assign(std::move(extra), Boxed());
}

void SimulatedNativeSdk::SetRawHandler(std::string serviceName, std::string nativeMethod, RawHandler handler) {
    std::lock_guard<std::mutex> guard(m_Lock);
    // The key uses the native method name, not the operation's. Where two native names reach one
    // operation, a handler set for one of them doesn't answer the other.
    m_RawHandlers.insert_or_assign({std::move(serviceName), std::move(nativeMethod)}, std::move(handler));
}

void SimulatedNativeSdk::SetOperationHandler(std::string serviceName, std::string nativeMethod, OperationHandler handler) {
    std::lock_guard<std::mutex> guard(m_Lock);
    m_OperationHandlers.insert_or_assign({std::move(serviceName), std::move(nativeMethod)}, std::move(handler));
}

void SimulatedNativeSdk::SetAwaitOrder(std::vector<AwaitStep> order) {
    std::lock_guard<std::mutex> guard(m_Lock);
    // An await copies the order when it starts, so a change affects later awaits and not those
    // already begun.
    m_AwaitOrder = std::move(order);
}

void SimulatedNativeSdk::QueueCall(int64_t programRef, std::string funcName, Cross::Api::ArgStrings params) {
    std::lock_guard<std::mutex> guard(m_Lock);
    m_Messages.push_back(Message{CallMessage, programRef, std::move(funcName), std::move(params)});
}

void SimulatedNativeSdk::QueueRelease(int64_t programRef) {
    std::lock_guard<std::mutex> guard(m_Lock);
    // The hold ends when the release is queued, not when the program fetches it. Calls queued
    // earlier for this reference still come out first, because both go through the same queue.
    m_Held.erase(programRef);
    m_Messages.push_back(Message{ReleaseMessage, programRef, {}, {}});
}

// The lock is dropped before the two Java classes are called, so no code outside this class runs
// under it.
void SimulatedNativeSdk::SetRecording(bool enabled) {
    {
        std::lock_guard<std::mutex> guard(m_Lock);
        m_Recording = enabled;
    }
    m_AdapterClass->SetRecording(enabled);
    m_MessageClass->SetRecording(enabled);
}

// Ids start at 1 and grow, so an id isn't reused after its object is released and a stale
// reference is not mistaken for a newer object. The first object is sent with "__ref":1.
std::string SimulatedNativeSdk::Register(std::shared_ptr<NativeObject> object) {
    std::lock_guard<std::mutex> guard(m_Lock);
    int64_t id = m_NextId++;
    m_Objects.emplace(id, std::move(object));
    return "{\"__ref\":" + std::to_string(id) + ",\"__type\":\"" + Cross::Api::GlobalDefine::TYPE_NATIVE + "\"}";
}

// Holds form a set, not a count: a reference passed in twice is held once, and a single release
// ends it.
void SimulatedNativeSdk::Hold(int64_t programRef) {
    std::lock_guard<std::mutex> guard(m_Lock);
    m_Held.insert(programRef);
}

// Nothing thrown by a handler, a decoder or an implementation gets past this method. The call is
// logged before it is dispatched, so failed calls appear in the log too.
InvokeResult SimulatedNativeSdk::Invoke(int64_t ref, const std::string& funcName, const Cross::Api::ArgStrings& args) {
    {
        std::lock_guard<std::mutex> guard(m_Lock);
        if (m_Recording) m_InvokeLog.push_back(InvokeRecord{ref, funcName, args});
    }
    try {
        return Dispatch(ref, funcName, args);
    } catch (...) {
        return {std::nullopt, Codec::ErrorJson(std::current_exception())};
    }
}

InvokeResult SimulatedNativeSdk::Dispatch(int64_t ref, const std::string& funcName, const Cross::Api::ArgStrings& args) {
    if (ref == Cross::Api::GlobalDefine::REF_PRESET) return ServiceManagerCall(funcName, args);
    // Copying the shared pointer under the lock lets the call go on unlocked, and keeps the object
    // alive if UnRef removes it meanwhile.
    std::shared_ptr<NativeObject> object;
    {
        std::lock_guard<std::mutex> guard(m_Lock);
        auto found = m_Objects.find(ref);
        if (found != m_Objects.end()) object = found->second;
    }
    if (!object) Codec::Fault(Codec::UnknownObject, "no native object " + std::to_string(ref));
    switch (object->ObjectKind) {
    case NativeObject::Kind::Service:
    case NativeObject::Kind::Object: return ServiceCall(*object, funcName, args);
    case NativeObject::Kind::Awaitable: return AwaitCall(*object, funcName, args);
    case NativeObject::Kind::Handle: return HandleCall(*object, funcName, args);
    case NativeObject::Kind::Callable: return CallableCall(*object, funcName, args);
    }
    Codec::Fault(Codec::UnknownObject, "no native object " + std::to_string(ref));
}

InvokeResult SimulatedNativeSdk::ServiceManagerCall(const std::string& funcName, const Cross::Api::ArgStrings& args) {
    // The handler is copied out and called after the lock is released. The mutex isn't recursive,
    // so a handler that used the SDK, for instance to queue a message, would deadlock if called
    // under it.
    RawHandler raw;
    {
        std::lock_guard<std::mutex> guard(m_Lock);
        auto found = m_RawHandlers.find({std::string(), funcName});
        if (found != m_RawHandlers.end()) raw = found->second;
    }
    if (raw) return raw(args);
    Codec codec(shared_from_this());
    Type stringType = TypeOf<std::optional<std::string>>();
    std::string extra;
    if (funcName == FindDefaultService) {
        CheckCount(funcName, args, 1);
    } else if (funcName == FindService) {
        CheckCount(funcName, args, 2);
        // The extra is decoded before the name, so when both are malformed the fault names
        // argument 2. A null decodes to the empty string, which selects the default provider, just
        // as findDefaultService does.
        extra = codec.Decode(stringType, args[1], Position(funcName, 1)).As<std::optional<std::string>>().value_or("");
    } else {
        Codec::Fault(Codec::UnknownMethod, "the service manager has no method " + funcName);
    }
    std::string name = codec.Decode(stringType, args[0], Position(funcName, 0)).As<std::optional<std::string>>().value_or("");

    const NativeSkeleton* skeleton = nullptr;
    for (const NativeSkeleton& candidate : NativeSkeletons()) {
        if (candidate.ServiceName == name) skeleton = &candidate;
    }
    Boxed implementation;
    bool installed = false;
    {
        std::lock_guard<std::mutex> guard(m_Lock);
        auto service = m_Services.find(name);
        if (service != m_Services.end()) {
            auto provider = service->second.find(extra);
            // Both the service name and the extra must match. A named provider that is missing
            // doesn't fall back to the default one.
            installed = provider != service->second.end();
            if (installed) implementation = provider->second;
        }
    }
    // A build without that module: no service, and no error.
    if (skeleton == nullptr || !installed) return {std::nullopt, std::nullopt};
    // Every successful lookup creates a new object, so finding the same service twice gives two
    // references, each to be released on its own.
    auto object = std::make_shared<NativeObject>();
    object->ObjectKind = NativeObject::Kind::Service;
    object->ValueType = skeleton->Interface;
    object->Value = std::move(implementation);
    object->Skeleton = skeleton;
    return {Register(std::move(object)), std::nullopt};
}

InvokeResult SimulatedNativeSdk::ServiceCall(const NativeObject& object, const std::string& funcName,
                                             const Cross::Api::ArgStrings& args) {
    std::string operationName;
    // Without a skeleton the interface's full name takes the place of the service name, both in
    // fault messages and as the key for operation handlers.
    std::string serviceName = object.Skeleton ? std::string(object.Skeleton->ServiceName) : object.ValueType->FullName();
    if (object.Skeleton) {
        RawHandler raw;
        {
            std::lock_guard<std::mutex> guard(m_Lock);
            auto found = m_RawHandlers.find({serviceName, funcName});
            if (found != m_RawHandlers.end()) raw = found->second;
        }
        // A raw handler is asked before the method name and argument count are checked, so it can
        // answer names the skeleton doesn't have and calls that would otherwise be faults.
        if (raw) return raw(args);
        for (const SkeletonMethod& method : object.Skeleton->Methods) {
            if (method.NativeName == funcName) {
                operationName = std::string(method.Operation);
                break;
            }
        }
    } else {
        // The operation's own name is the starting point, and a matching alias overrides it, so an
        // alias wins over an operation that happens to have the same name.
        operationName = funcName;
        for (const auto& [alias, operation] : object.ValueType->NativeAliases()) {
            if (alias == funcName) operationName = operation;
        }
    }
    const Cross::Api::MethodInfo* operation = operationName.empty() ? nullptr : FindOperation(object.ValueType, operationName);
    // Covers both a name the skeleton doesn't list and a listed operation that the type doesn't
    // have.
    if (operation == nullptr) Codec::Fault(Codec::UnknownMethod, serviceName + " has no method " + funcName);
    CheckCount(funcName, args, operation->Parameters.size());

    Codec codec(shared_from_this());
    std::vector<Boxed> decoded;
    decoded.reserve(args.size());
    // All arguments are decoded before anything is called, so a malformed last argument means the
    // implementation doesn't run at all. Listeners decoded before that fault stay held.
    for (size_t i = 0; i < args.size(); ++i) decoded.push_back(codec.Decode(operation->Parameters[i], args[i], Position(funcName, i)));

    OperationHandler handler;
    {
        std::lock_guard<std::mutex> guard(m_Lock);
        auto found = m_OperationHandlers.find({serviceName, funcName});
        if (found != m_OperationHandlers.end()) handler = found->second;
    }
    // The handler replaces only the call itself. Its result is encoded by the operation's declared
    // return type, so it has to return a value of that type.
    Boxed result = handler ? handler(decoded) : operation->Invoke(object.Value, decoded);
    // A void operation answers with both elements absent, and whatever a handler returned is
    // dropped.
    if (operation->ReturnType == nullptr) return {std::nullopt, std::nullopt};
    return {codec.Encode(operation->ReturnType, result), std::nullopt};
}

InvokeResult SimulatedNativeSdk::AwaitCall(const NativeObject& object, const std::string& funcName,
                                           const Cross::Api::ArgStrings& args) {
    if (funcName != AwaitName) Codec::Fault(Codec::UnknownMethod, "an awaitable has no method " + funcName);
    CheckCount(funcName, args, 1);
    int64_t awaiterRef = Codec(shared_from_this()).DecodeProgramRef(args[0], Position(funcName, 0));
    std::vector<AwaitStep> order;
    {
        std::lock_guard<std::mutex> guard(m_Lock);
        order = m_AwaitOrder;
    }
    // The session gets a weak pointer to the SDK and its own copy of the order, so it neither owns
    // the SDK nor needs the lock to read its steps.
    auto session = std::make_shared<AwaitSession>(weak_from_this(), awaiterRef, std::move(order));
    session->Run(object);
    // The answer to "await" itself is empty. The outcome reaches the awaiter through queued
    // messages.
    return {std::nullopt, std::nullopt};
}

InvokeResult SimulatedNativeSdk::HandleCall(const NativeObject& object, const std::string& funcName,
                                            const Cross::Api::ArgStrings& args) {
    // The count is checked before the name, so an unknown method called with arguments is reported
    // as a wrong count.
    CheckCount(funcName, args, 0);
    auto inner = object.Value.As<std::shared_ptr<Brenn::Base::Api::IDisposable>>();
    if (funcName == CancelName) {
        // The flag is set before the inner cancel runs, so "isCanceled" asked during it already
        // answers true. The flag is reached through a pointer, which is why a const object can be
        // canceled.
        object.Canceled->store(true);
        if (inner) inner->Cancel();
        return {std::nullopt, std::nullopt};
    }
    if (funcName == IsCanceledName) {
        // Either source is enough: the handle's own flag, or an inner disposable canceled from
        // elsewhere. A handle without an inner one relies on the flag alone.
        bool canceled = object.Canceled->load() || (inner && inner->IsCanceled());
        return {canceled ? "true" : "false", std::nullopt};
    }
    Codec::Fault(Codec::UnknownMethod, "a handle has no method " + funcName);
}

InvokeResult SimulatedNativeSdk::CallableCall(const NativeObject& object, const std::string& funcName,
                                              const Cross::Api::ArgStrings& args) {
    if (funcName != CallName) Codec::Fault(Codec::UnknownMethod, "a callable has no method " + funcName);
    // A callable type describes its signature as its first method, so that method supplies the
    // parameters and the return type.
    const Cross::Api::MethodInfo& invoke = object.ValueType->Methods().front();
    CheckCount(funcName, args, invoke.Parameters.size());
    Codec codec(shared_from_this());
    std::vector<Boxed> decoded;
    for (size_t i = 0; i < args.size(); ++i) decoded.push_back(codec.Decode(invoke.Parameters[i], args[i], Position(funcName, i)));
    Boxed result = invoke.Invoke(object.Value, decoded);
    if (invoke.ReturnType == nullptr) return {std::nullopt, std::nullopt};
    return {codec.Encode(invoke.ReturnType, result), std::nullopt};
}

// Messages leave in the order they were queued. Each is handed out once, so two threads polling
// together don't get the same one.
std::optional<SimulatedNativeSdk::Message> SimulatedNativeSdk::Consume() {
    std::lock_guard<std::mutex> guard(m_Lock);
    if (m_Messages.empty()) return std::nullopt;
    Message message = std::move(m_Messages.front());
    m_Messages.pop_front();
    return message;
}

void SimulatedNativeSdk::UnRef(int64_t ref) {
    // Declared before the guard so that it is destroyed after it: the object's destructor then
    // runs unlocked and may call back into the SDK without deadlocking.
    std::shared_ptr<NativeObject> released;
    std::lock_guard<std::mutex> guard(m_Lock);
    // Logged before the lookup, so releases of unknown or already released references are recorded
    // as well. They have no other effect.
    m_UnrefLog.push_back(ref);
    auto found = m_Objects.find(ref);
    if (found == m_Objects.end()) return;
    released = std::move(found->second);
    m_Objects.erase(found);
}

std::vector<SimulatedNativeSdk::InvokeRecord> SimulatedNativeSdk::InvokeLog() const {
    std::lock_guard<std::mutex> guard(m_Lock);
    // Returns a copy made under the lock, so the caller can walk it while other threads go on
    // adding calls.
    return m_InvokeLog;
}

void SimulatedNativeSdk::ClearInvokeLog() {
    std::lock_guard<std::mutex> guard(m_Lock);
    m_InvokeLog.clear();
}

std::vector<int64_t> SimulatedNativeSdk::UnrefLog() const {
    std::lock_guard<std::mutex> guard(m_Lock);
    return m_UnrefLog;
}

size_t SimulatedNativeSdk::LiveObjectCount() const {
    std::lock_guard<std::mutex> guard(m_Lock);
    return m_Objects.size();
}

size_t SimulatedNativeSdk::PendingMessageCount() const {
    std::lock_guard<std::mutex> guard(m_Lock);
    return m_Messages.size();
}

// A reference whose release is queued but not yet consumed is already missing here, though it
// still counts in PendingMessageCount.
std::set<int64_t> SimulatedNativeSdk::HeldProgramReferences() const {
    std::lock_guard<std::mutex> guard(m_Lock);
    return m_Held;
}

} // namespace Wendal::Platform::Simulated
