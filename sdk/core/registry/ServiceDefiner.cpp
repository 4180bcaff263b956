/*
 * Turns a constant table of rows into a map from service kind to implementation kind to factory.
 * Everything that touches the map goes through Filled(), which reads the rows on first use and
 * again when the catalogue's generation has moved, until CleanServiceTypeMeta cuts the rows off. A
 * read only adds, so a factory already present stays, whether a row or Define put it there.
 */
#include "sdk/core/registry/ServiceDefiner.h"

#include "sdk/core/registry/ServiceCatalogue.h"

#include <cstdint>
#include <iterator>

namespace Quillon::BrennSDK::Native::Server::Svmgr {

namespace {

using Services::Types::ImplType;
using Services::Types::ServiceType;

constexpr ServiceTableImplementation Device[] = {{ImplType::Default, "DeviceServiceImpl"}};
constexpr ServiceTableImplementation BigDataMonitor[] = {{ImplType::Default, "BigDataMonitorServiceImpl"}};
constexpr ServiceTableImplementation Account[] = {{ImplType::Default, "AccountServiceImpl"}};
// No Default entry here, nor for Pay, Customer and AdManager: the configuration has to name one of
// the listed kinds, unless Define supplies another.
constexpr ServiceTableImplementation Login[] = {
    {ImplType::Device, "DeviceLoginServiceImpl"},  {ImplType::QQ, "QQWebLoginImpl"},
    {ImplType::WeChatWeb, "WeChatWebLoginImpl"},   {ImplType::WeChat, "WechatMNGLoginImpl"},
    {ImplType::Douyin, "DouyinMngLoginImpl"},
};
constexpr ServiceTableImplementation Package[] = {{ImplType::Default, "PackageServiceImpl"}};
constexpr ServiceTableImplementation Gateway[] = {{ImplType::Default, "GatewayServiceImpl"}};
constexpr ServiceTableImplementation Log[] = {{ImplType::Default, "DefaultLogService"}};
constexpr ServiceTableImplementation Pay[] = {
    {ImplType::Version, "VersionPayServiceImpl"},
    {ImplType::WeChatMngAndroid, "WeChatMngAndroidPayImpl"},
    {ImplType::WeChatMngIos, "WeChatMngIosPayImpl"},
    {ImplType::DouyinMngAndroid, "DouyinMngAndroidPayImpl"},
    {ImplType::DouyinMngIos, "DouyinMngIosPayImpl"},
};
constexpr ServiceTableImplementation Translate[] = {{ImplType::Default, "TranslateServiceImpl"}};
// The text is a lookup key, so Bind has to be called with exactly this spelling for the row to get
// a factory.
constexpr ServiceTableImplementation CloudStorage[] = {{ImplType::Default, "CloudStoreageImpl"}};
constexpr ServiceTableImplementation Customer[] = {
    {ImplType::WeChat, "WechatMngCustomerImpl"},
    {ImplType::Douyin, "DouyinMngCustomerImpl"},
};
constexpr ServiceTableImplementation WechatSubscribe[] = {{ImplType::Default, "WechatMngSubscribeImpl"}};
constexpr ServiceTableImplementation WechatShare[] = {{ImplType::Default, "WechatMngShareImpl"}};
constexpr ServiceTableImplementation TencentDataNexus[] = {{ImplType::Default, "TencentDataNexusImpl"}};
constexpr ServiceTableImplementation Ad[] = {{ImplType::Default, "AdServiceImpl"}};
constexpr ServiceTableImplementation AdManager[] = {
    {ImplType::WeChat, "WechatAdImpl"},
    {ImplType::Douyin, "DouyinAdImpl"},
};
constexpr ServiceTableImplementation SolarEngineMonitor[] = {{ImplType::Default, "SolarEngineMonitorImpl"}};

// The spans point into the arrays above, which therefore need static storage. With false in the
// last column an instance is still created and registered, but its hooks are dropped.
constexpr ServiceTableRow Table[] = {
    {"IDeviceService", ServiceType::DeviceService, Device, true},
    {"IBigDataMonitorService", ServiceType::BigDataMonitorService, BigDataMonitor, true},
    {"IAccountService", ServiceType::AccountService, Account, true},
    {"ILoginService", ServiceType::LoginService, Login, true},
    {"IPackageService", ServiceType::PackageService, Package, true},
    {"IGatewayService", ServiceType::GatewayService, Gateway, true},
    {"ILogService", ServiceType::LogService, Log, false},
    {"IPayService", ServiceType::PayService, Pay, true},
    {"ITranslateService", ServiceType::TranslateService, Translate, true},
    {"ICloudStorageService", ServiceType::CloudStorageService, CloudStorage, true},
    {"ICustomerService", ServiceType::CustomerService, Customer, true},
    {"IWechatSubscribeService", ServiceType::WechatSubscribeService, WechatSubscribe, false},
    {"IWechatShareService", ServiceType::WechatShareService, WechatShare, true},
    {"ITencentDataNexusService", ServiceType::TencentDataNexusService, TencentDataNexus, true},
    {"IAdService", ServiceType::AdService, Ad, true},
    {"IAdManagerService", ServiceType::AdManagerService, AdManager, false},
    {"ISolarEngineMonitorService", ServiceType::SolarEngineMonitorService, SolarEngineMonitor, true},
};

// The two flags give three states: not yet read, filled and following the catalogue, and cleaned,
// where only Define adds entries.
struct TableState {
    ServiceDefiner::DefinerMap Map;
    bool Filled = false;
    bool FromRows = true;   // false once cleaned: no row fills it again
    uint64_t Generation = 0; // of the catalogue when rows were last read
};

TableState& State() {
    static TableState s_State;
    return s_State;
}

// A row's factory for a bound class; a row without hooks hands out none.
ServiceFactory RowFactory(const ServiceTableRow& row, ServiceFactory bound) {
    if (row.Hooks) return bound;
    // With both hooks empty, ServiceInstance::Hook returns null, so the explorer registers the
    // service but neither loads it nor queues it for the start.
    return [bound = std::move(bound)] {
        ServiceInstance instance = bound();
        instance.OnServiceLoad = nullptr;
        instance.OnServiceStart = nullptr;
        return instance;
    };
}

// Adds the rows' classes bound since the last read; entries already there stay.
void ReadRows(TableState& state) {
    for (const ServiceTableRow& row : Table) {
        // Every row's kind is in the table; its unbound classes have no factory.
        ServiceDefiner::FactoryMap& factories = state.Map[row.Kind];
        for (const ServiceTableImplementation& impl : row.Implementations) {
            ServiceFactory bound = ServiceCatalogue::Find(impl.ClassName);
            // Only gaps are filled: binding a class name again after its factory was read does not
            // change the table. For example, if only DeviceServiceImpl is bound at the first read,
            // 16 of the 17 kinds get empty maps; a later Bind of AccountServiceImpl moves the
            // generation, and the next use adds that one factory.
            if (bound && !factories.contains(impl.Impl)) factories.emplace(impl.Impl, RowFactory(row, std::move(bound)));
        }
    }
    state.Generation = ServiceCatalogue::Generation();
}

TableState& Filled() {
    TableState& state = State();
    // The flag is needed beside the generation: with nothing bound yet both counters are 0, and
    // comparing them alone would leave the kinds out of the map.
    if (!state.Filled) {
        state.Filled = true;
        ReadRows(state);
    } else if (state.FromRows && state.Generation != ServiceCatalogue::Generation()) {
        ReadRows(state);
    }
    return state;
}

} // namespace

std::span<const ServiceTableRow> ServiceDefiner::Rows() { return Table; }

const ServiceDefiner::DefinerMap& ServiceDefiner::serviceDefinerMap() { return Filled().Map; }

// A kind from the rows with no bound class gives an empty map, not null. The pointer survives
// later reads, since std::map does not move its nodes, but not CleanServiceTypeMeta or
// ResetForTests.
const ServiceDefiner::FactoryMap* ServiceDefiner::GetDefinedServiceTypeMeta(ServiceType kind) {
    const DefinerMap& map = Filled().Map;
    auto found = map.find(kind);
    return found != map.end() ? &found->second : nullptr;
}

void ServiceDefiner::CleanServiceTypeMeta() {
    // Going through Filled() marks the table as read. Clearing an unread state would let the next
    // use take the first-read branch and bring the rows back.
    TableState& state = Filled();
    state.Map.clear();
    state.FromRows = false;
}

void ServiceDefiner::Define(const std::function<ServiceType(FactoryMap&)>& call) {
    FactoryMap factories;
    // Runs on a local map before the table is touched, so a call that throws changes nothing.
    ServiceType kind = call(factories);
    // The rows are read first, then this kind's map is replaced. While the rows are still
    // followed, the next generation change adds bound row implementations that the new map lacks.
    Filled().Map[kind] = factories;
}

void ServiceDefiner::ResetForTests() { State() = TableState{}; }

} // namespace Quillon::BrennSDK::Native::Server::Svmgr
