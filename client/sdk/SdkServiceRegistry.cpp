/*
 * Builds the table of service classes once, on first use, and hands it out as a shared read-only
 * object. A table set for tests takes its place until it is cleared; a mutex guards that choice
 * alone. Callers get shared ownership, so a table they hold stays valid when another is put in
 * place.
 */
#include "client/sdk/SdkServiceRegistry.h"

#include "client/httpdns/DefaultHttpDnsService.h"
#include "client/httpdns/HttpDnsServiceBase.h"
#include "client/httpdns/IHttpDnsService.h"
#include "client/httpdns/android/AndroidHttpDnsService.h"
#include "client/httpdns/android/AndroidHttpDnsService_bak.h"
#include "client/httpdns/iOSHttpDnsService.h"
#include "client/sdk/AndroidNativeService.h"
#include "client/sdk/DefaultNativeService.h"
#include "client/sdk/GmeVoiceService.h"
#include "client/sdk/INativeService.h"
#include "client/sdk/IVoiceService.h"
#include "client/sdk/iOSNativeService.h"

#include <mutex>

namespace CustomSdk {

namespace SdkInterfaces {

SdkInterfaceInfo SdkService() {
    return {"CustomSdk.ISdkService", typeid(ISdkService)};
}

SdkInterfaceInfo NativeService() {
    return {"CustomSdk.INativeService", typeid(INativeService)};
}

SdkInterfaceInfo VoiceService() {
    return {"CustomSdk.IVoiceService", typeid(IVoiceService)};
}

SdkInterfaceInfo HttpDnsService() {
    return {"CustomSdk.IHttpDnsService", typeid(IHttpDnsService)};
}

} // namespace SdkInterfaces

namespace {

using KilnEngine::RuntimePlatform;

// The order of the push_back calls is the table's order, so moving one changes which class a scan
// meets first. The interface lists are written by hand: DescribeService checks at compile time
// that a class derives from ISdkService, but not that it has the other interfaces listed for it.
SdkServiceTable MakeBuiltinTable() {
    using namespace SdkInterfaces;
    SdkServiceTable table;
    // DescribeService takes its list by value, so each entry gets its own copy and these two can
    // be used again.
    const std::vector<SdkInterfaceInfo> dns{HttpDnsService(), SdkService()};
    const std::vector<SdkInterfaceInfo> native{NativeService(), SdkService()};
    table.push_back(DescribeService<AndroidHttpDnsService>("CustomSdk.AndroidHttpDnsService", dns,
                                                           {PlatformTag(RuntimePlatform::Android)}));
    table.push_back(DescribeService<AndroidHttpDnsService_bak>("CustomSdk.AndroidHttpDnsService_bak", dns,
                                                               {PlatformTag(RuntimePlatform::Android)}));
    table.push_back(DescribeService<AndroidNativeService>("CustomSdk.AndroidNativeService", native,
                                                          {PlatformTag(RuntimePlatform::Android)}));
    table.push_back(DescribeService<DefaultHttpDnsService>(
        "CustomSdk.DefaultHttpDnsService", dns,
        {PlatformTag(RuntimePlatform::WindowsPlayer), PlatformTag(RuntimePlatform::WindowsEditor),
         PlatformTag(RuntimePlatform::OSXPlayer), PlatformTag(RuntimePlatform::OSXEditor)}));
    table.push_back(DescribeService<DefaultNativeService>(
        "CustomSdk.DefaultNativeService", native,
        {PlatformTag(RuntimePlatform::OSXEditor), PlatformTag(RuntimePlatform::WindowsPlayer),
         PlatformTag(RuntimePlatform::OSXPlayer), PlatformTag(RuntimePlatform::WebGLPlayer),
         PlatformTag(RuntimePlatform::WindowsEditor)}));
    // Has no platform tag, so HasPlatformTag is false for it on every platform; the provider name
    // is what tells it apart.
    table.push_back(DescribeService<GmeVoiceService>("CustomSdk.GmeVoiceService", {VoiceService(), SdkService()},
                                                     {ProviderTag(GmeVoiceService::Provider)}));
    // The abstract base has no tags, and its entry has an empty `create`, which must not be
    // called.
    table.push_back(DescribeService<HttpDnsServiceBase>("CustomSdk.HttpDnsServiceBase", dns, {}));
    table.push_back(DescribeService<iOSHttpDnsService>("CustomSdk.iOSHttpDnsService", dns,
                                                       {PlatformTag(RuntimePlatform::IPhonePlayer)}));
    table.push_back(DescribeService<iOSNativeService>("CustomSdk.iOSNativeService", native,
                                                      {PlatformTag(RuntimePlatform::IPhonePlayer)}));
    return table;
}

// An empty `override` means the built-in table is in use.
struct RegistryState {
    std::mutex lock;
    std::shared_ptr<const SdkServiceTable> override;
};

// A static inside the function is made on the first call, so the state is ready even for callers
// that run during static initialization.
RegistryState& State() {
    static RegistryState s_State;
    return s_State;
}

} // namespace

std::shared_ptr<const SdkServiceTable> SdkServiceRegistry::Builtin() {
    // The language runs this initializer once even when several threads arrive together, so no
    // lock of our own is needed.
    static const std::shared_ptr<const SdkServiceTable> s_Builtin =
        std::make_shared<const SdkServiceTable>(MakeBuiltinTable());
    return s_Builtin;
}

std::shared_ptr<const SdkServiceTable> SdkServiceRegistry::Table() {
    {
        // The inner scope ends the lock before Builtin() is called, so building the table never
        // happens while the mutex is held. The returned copy of the pointer is made under the
        // lock.
        RegistryState& state = State();
        std::lock_guard<std::mutex> guard(state.lock);
        if (state.override) return state.override;
    }
    return Builtin();
}

void SdkServiceRegistry::SetForTests(std::shared_ptr<const SdkServiceTable> table) {
    RegistryState& state = State();
    std::lock_guard<std::mutex> guard(state.lock);
    state.override = std::move(table);
}

void SdkServiceRegistry::ResetForTests() {
    SetForTests(nullptr);
}

} // namespace CustomSdk
