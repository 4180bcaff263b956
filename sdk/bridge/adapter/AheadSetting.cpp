/*
 * Builds the tables the bridge works from: converters from and to native text, the pairs of API
 * type and proxy class, and the method maps made from those pairs. The first accessor call builds
 * them all in Get, and the accessors then return references into that one static object. GetType
 * searches the finished service map by name.
 */
#include "sdk/bridge/adapter/AheadSetting.h"

#include "kiln/base/Exceptions.h"
#include "sdk/bridge/adapter/ProxyInfoHelper.h"
#include "sdk/bridge/adapter/ServiceManagerProxy.h"
#include "sdk/bridge/adapter/preset/CallableConverters.h"
#include "sdk/bridge/types/BridgeTypes.h"
#include "sdk/core/BrennLogger.h"
#include "sdk/core/CrossBool.h"
#include "sdk/core/CrossVoid.h"
#include "sdk/core/NativeEx.h"


namespace Brenn::Adapter {

namespace {

using Wendal::Cross::Api::Boxed;
using Wendal::Cross::Api::DefinitionOf;
using Wendal::Cross::Api::Type;
using Wendal::Cross::Api::TypeOf;
namespace Definitions = Wendal::Cross::Api::Definitions;

// Starts from the callable converters for this context and adds the exception, bool and void
// types.
Wendal::Cross::Api::FromNativeConvertDic FromRemoteMap(const std::shared_ptr<Wendal::Cross::Api::ICrossContext>& context) {
    Wendal::Cross::Api::FromNativeConvertDic map = Preset::CallableFromNative(context);
    map.emplace_back(TypeOf<std::exception_ptr>(), [](Type, const std::string& s) {
        Wendal::Cross::Impl::BrennLogger::Log("fromRemoteConvertDic s = " + s);
        // The text is wrapped as an exception object without being thrown; the receiver decides
        // what to do with it.
        return Boxed::Of<std::exception_ptr>(std::make_exception_ptr(Base::NativeEx::CreateNativeEx(s)));
    });
    map.emplace_back(TypeOf<Base::Boxed::CrossBool>(),
                     [](Type, const std::string& s) { return Boxed::Of<Base::Boxed::CrossBool>(s == "true"); });
    map.emplace_back(TypeOf<Base::Boxed::CrossVoid>(),
                     [](Type type, const std::string&) { return Boxed::Null(type); });
    return map;
}

// The proxy classes written by hand: the async proxies (for their generic
// definitions) and the service manager proxy.
std::vector<AheadSetting::TypePair> HandWrittenClasses() {
    using Manager = Services::PresetObject::ServiceManagerProxy;
    using IManager = Quillon::BrennSDK::Services::PresetObject::IServiceManager;
    // Order matters: Get takes the first three entries as the base proxies, so the service manager
    // has to stay after them.
    return {
        {DefinitionOf<Definitions::IAwaitable>(), DefinitionOf<Definitions::GenClassIAwaitable>()},
        {DefinitionOf<Definitions::IAwaiter>(), DefinitionOf<Definitions::GenClassIAwaiter>()},
        {TypeOf<std::shared_ptr<Brenn::Base::Api::IDisposable>>(),
         TypeOf<std::shared_ptr<BrennSDK::Runtime::Adapter::Gen::GenClass_IDisposable>>()},
        {TypeOf<std::shared_ptr<IManager>>(), TypeOf<std::shared_ptr<Manager>>()},
    };
}

struct Settings {
    Wendal::Cross::Impl::CrossContext::FromRemoteFunction FromRemote = &FromRemoteMap;
    Wendal::Cross::Impl::CrossContext::ToRemoteFunction ToRemote = &Preset::CallableToNative;
    std::vector<AheadSetting::TypePair> BaseProxyDict;
    std::vector<Wendal::Cross::Export::ProxyMap> BaseProxyTypes;
    std::vector<Wendal::Cross::Export::ProxyMap> ServiceMap;
};

const Settings& Get() {
    // Built once, on first use. If building throws, the static stays uninitialised and the next
    // call tries again.
    static const Settings s_Settings = [] {
        Settings settings;
        std::vector<AheadSetting::TypePair> handWritten = HandWrittenClasses();
        // Copies the two async definitions and IDisposable, leaving out the service manager.
        settings.BaseProxyDict.assign(handWritten.begin(), handWritten.begin() + 3);
        settings.BaseProxyTypes = Quillon::Adapter::ProxyInfoHelper::GetMethodsDic(settings.BaseProxyDict);
        std::vector<AheadSetting::TypePair> classes;
        for (const GeneratedProxyClass& proxy : GeneratedProxyClasses()) classes.emplace_back(proxy.ApiType, proxy.ImplType);
        // The service map gets all the hand-written pairs, so the base proxies are in both tables.
        classes.insert(classes.end(), handWritten.begin(), handWritten.end());
        settings.ServiceMap = AheadSetting::BuildServiceMap(classes);
        return settings;
    }();
    return s_Settings;
}

} // namespace

const Wendal::Cross::Impl::CrossContext::FromRemoteFunction& AheadSetting::FromRemote() { return Get().FromRemote; }
const Wendal::Cross::Impl::CrossContext::ToRemoteFunction& AheadSetting::ToRemote() { return Get().ToRemote; }
const std::vector<AheadSetting::TypePair>& AheadSetting::BaseProxyDict() { return Get().BaseProxyDict; }
const std::vector<Wendal::Cross::Export::ProxyMap>& AheadSetting::BaseProxyTypes() { return Get().BaseProxyTypes; }
const std::vector<Wendal::Cross::Export::ProxyMap>& AheadSetting::ServiceMap() { return Get().ServiceMap; }

// Runs while Get is still building its static, so it must not call Get or an accessor that does.
std::vector<Wendal::Cross::Export::ProxyMap> AheadSetting::BuildServiceMap(std::span<const TypePair> classes) {
    for (size_t i = 0; i < classes.size(); ++i) {
        for (size_t j = 0; j < i; ++j) {
            // Each pair is compared with those before it, by API type only. Two API types may
            // share a proxy class, but a repeated API type throws before any map is built.
            if (classes[j].first == classes[i].first) {
                throw System::ArgumentException("An item with the same key has already been added. Key: " +
                                                classes[i].first->FullName());
            }
        }
    }
    return Quillon::Adapter::ProxyInfoHelper::GetMethodsDic(classes);
}

// Accepts the name of either the API type or its proxy class and returns the side that matched.
// The first match in map order wins, and an unknown name throws rather than giving null.
Type AheadSetting::GetType(std::string_view typeName) {
    for (const Wendal::Cross::Export::ProxyMap& map : ServiceMap()) {
        if (map.ApiType->FullName() == typeName) return map.ApiType;
        if (map.ImplType->FullName() == typeName) return map.ImplType;
    }
    throw System::InvalidOperationException("Type " + std::string(typeName) + " not found");
}

} // namespace Brenn::Adapter
