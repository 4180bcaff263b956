#pragma once
// The simulated Java side of the bridge: "com.marlo.brenn.cross.kiln.KilnCrossAdapter"
// with static "invoke"(long, String, String[]) -> String[] (one or two
// elements), "consume"() -> a message or null, "unref"(long); and the
// message class with its fields messageType (int), ref (long), funcName
// (String) and params (String[]).

#include "platform/android/SimulatedJavaClass.h"

#include <memory>

namespace Wendal::Platform::Simulated {

class SimulatedNativeSdk;

class KilnCrossAdapterClass {
public:
    static std::shared_ptr<KilnEngine::SimulatedJavaClass> MakeMessageClass();
    // The class holds the SDK weakly; an SDK that is gone answers as a missing method would.
    static std::shared_ptr<KilnEngine::SimulatedJavaClass> MakeAdapterClass(
        const std::shared_ptr<SimulatedNativeSdk>& sdk, std::shared_ptr<KilnEngine::SimulatedJavaClass> messageClass);
};

} // namespace Wendal::Platform::Simulated
