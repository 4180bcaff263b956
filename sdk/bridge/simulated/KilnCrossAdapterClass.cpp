/*
 * Carries calls on the simulated Java class to the native SDK and carries the answers back as Java
 * values. The message class has to exist before the adapter is made, because "consume" creates its
 * instances. The adapter's lambdas share a weak pointer to the SDK and lock it anew on each call,
 * so a call either runs against a live SDK or ends in a Java exception.
 */
#include "sdk/bridge/simulated/KilnCrossAdapterClass.h"

#include "platform/android/AndroidJavaException.h"
#include "platform/android/AndroidJavaObject.h"
#include "sdk/bridge/simulated/SimulatedNativeSdk.h"

namespace Wendal::Platform::Simulated {

namespace {

using KilnEngine::JavaArgs;
using KilnEngine::JavaValue;

// A null Java element becomes an absent string, distinct from an empty one, and keeps its place,
// so argument numbers in fault messages still match the array.
Cross::Api::ArgStrings ReadStringArray(const JavaValue& value) {
    Cross::Api::ArgStrings strings;
    for (const JavaValue& element : KilnEngine::JavaConvert::ArrayElements(value)) {
        strings.push_back(element.IsNull() ? std::nullopt : std::optional<std::string>(element.AsString()));
    }
    return strings;
}

// The shared pointer returned keeps the SDK alive for the whole calling expression, even if its
// last other owner lets go on another thread meanwhile.
std::shared_ptr<SimulatedNativeSdk> Live(const std::weak_ptr<SimulatedNativeSdk>& weak) {
    std::shared_ptr<SimulatedNativeSdk> sdk = weak.lock();
    if (!sdk) throw KilnEngine::AndroidJavaException::Of(KilnEngine::AndroidJavaException::RuntimeException, "the native SDK is gone");
    return sdk;
}

} // namespace

std::shared_ptr<KilnEngine::SimulatedJavaClass> KilnCrossAdapterClass::MakeMessageClass() {
    auto message = std::make_shared<KilnEngine::SimulatedJavaClass>(SimulatedNativeSdk::MessageClassName);
    message->Field("messageType", "int", JavaValue(0))
        .Field("ref", "long", JavaValue(int64_t{0}))
        .Field("funcName", "java.lang.String")
        .Field("params", "java.lang.String[]");
    return message;
}

std::shared_ptr<KilnEngine::SimulatedJavaClass> KilnCrossAdapterClass::MakeAdapterClass(
    const std::shared_ptr<SimulatedNativeSdk>& sdk, std::shared_ptr<KilnEngine::SimulatedJavaClass> messageClass) {
    // The SDK owns this class through m_AdapterClass, so capturing a shared pointer in the lambdas
    // would form a cycle and neither would be freed.
    std::weak_ptr<SimulatedNativeSdk> weak = sdk;
    auto adapter = std::make_shared<KilnEngine::SimulatedJavaClass>(SimulatedNativeSdk::AdapterClassName);
    adapter->StaticMethod("invoke", {"long", "java.lang.String", "java.lang.String[]"}, "java.lang.String[]",
                          [weak](JavaArgs args) {
                              Cross::Api::InvokeResult reply =
                                  Live(weak)->Invoke(args[0].AsLong(), args[1].AsString(), ReadStringArray(args[2]));
                              // The array's length tells success from failure: the answer 5
                              // becomes ["5"], a void call becomes [null], and a fault becomes
                              // [null, error JSON].
                              Cross::Api::ArgStrings elements = {reply.first};
                              if (reply.second) elements.push_back(reply.second);
                              return KilnEngine::JavaConvert::ToJava(elements);
                          });
    adapter->StaticMethod("consume", {}, SimulatedNativeSdk::MessageClassName,
                          [weak, messageClass](JavaArgs) -> JavaValue {
                              std::optional<SimulatedNativeSdk::Message> next = Live(weak)->Consume();
                              // An empty queue answers null, so the program can drain it by
                              // calling until null comes back.
                              if (!next) return {};
                              auto object = messageClass->NewInstance();
                              object->SetFieldValue("messageType", JavaValue(next->MessageType));
                              object->SetFieldValue("ref", JavaValue(next->Ref));
                              object->SetFieldValue("funcName", JavaValue(next->FuncName));
                              object->SetFieldValue("params", KilnEngine::JavaConvert::ToJava(next->Params));
                              return JavaValue(object);
                          });
    adapter->StaticMethod("unref", {"long"}, "void", [weak](JavaArgs args) {
        Live(weak)->UnRef(args[0].AsLong());
        return JavaValue();
    });
    return adapter;
}

} // namespace Wendal::Platform::Simulated
