/*
 * Creates facades on demand and runs the SDK start on behalf of several callers. InitializeSDK
 * queues the callers and starts the package facade, which it obtains through GetSdkService like
 * any other; the outcome comes back through Finish, which updates the flags and answers the queue.
 */
#include "sdk/facades/MarloSdk.h"

#include "sdk/facades/FacadeCatalogue.h"
#include "sdk/facades/SdkHelper.h"
#include "sdk/facades/SdkPackageService.h"

#include "kiln/base/Exceptions.h"
#include "kiln/base/Format.h"

#include <cxxabi.h>

#include <cstdlib>
#include <exception>
#include <string>
#include <utility>

namespace Marlo {

namespace {

std::string ReadableName(std::type_index type) {
    int status = 0;
    char* demangled = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    std::string name = status == 0 && demangled ? demangled : type.name();
    // __cxa_demangle allocates with malloc, so the buffer is freed here once copied; free accepts
    // the null left by a failed call.
    std::free(demangled);
    return name;
}

} // namespace

std::shared_ptr<ISdkService> MarloSdk::GetSdkService(std::type_index type) {
    auto stored = m_TypeToSdkService.find(type);
    if (stored != m_TypeToSdkService.end() && stored->second) return stored->second;
    const FacadeEntry* entry = FacadeCatalogue::Find(type);
    std::shared_ptr<ISdkService> made = entry ? entry->Make() : nullptr;
    // A null result is stored too, but the lookup above passes over null values, so the next
    // request tries again.
    m_TypeToSdkService[type] = made;
    if (!made) {
        const std::string name = entry ? entry->FullName : ReadableName(type);
        SdkHelper::CatchException(kCreateLabel, std::make_exception_ptr(System::Exception(System::Format(kCreateFailed, name))));
    }
    return made;
}

void MarloSdk::InitializeSDK(System::Action<int, int> callback) {
    if (m_Initializing) {
        m_Waiting.push_back(std::move(callback));
        return;
    }
    if (m_Initialized) {
        if (callback) callback(0, 0);
        return;
    }
    m_Initializing = true;
    m_Waiting.push_back(std::move(callback));
    std::shared_ptr<SdkPackageService> package = GetSdkService<SdkPackageService>();
    if (!package) {
        Finish(SdkHelper::kNotSdkErrorCode, SdkHelper::kNotSdkErrorCode);
        return;
    }
    package->InitializeSDK(System::Action<int, int>([this](int code, int subCode) { Finish(code, subCode); }));
}

void MarloSdk::Finish(int code, int subCode) {
    // The flags change before the callbacks run, so a callback that calls InitializeSDK again is
    // answered at once after a success or begins a new start after a failure.
    m_Initializing = false;
    m_Initialized = code == 0;
    // Taken into a local, so callers queued by a callback land in m_Waiting and do not disturb the
    // loop.
    std::vector<System::Action<int, int>> waiting = std::move(m_Waiting);
    m_Waiting.clear();
    // Every waiting caller is answered even when one's callback throws; the
    // first such exception then reaches the caller.
    std::exception_ptr first;
    for (const System::Action<int, int>& callback : waiting) {
        if (!callback) continue;
        try {
            callback(code, subCode);
        } catch (...) {
            if (!first) first = std::current_exception();
        }
    }
    if (first) std::rethrow_exception(first);
}

} // namespace Marlo
