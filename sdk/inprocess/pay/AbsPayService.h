#pragma once
// The purchase flow every in-process pay channel runs: a signed-in game
// user, the product from the module's "product_map", an order created at
// the pay centre, the channel's platform payment, the order's
// synchronisation, each step reported to pay telemetry and the big-data
// log. The adapters supply the pay dimension, the channel data, the
// reading of the pay centre's "extra", the platform payment and, where it
// differs, the synchronisation.
//
// A purchase succeeds only on a platform order for the created order and a
// synchronisation the pay centre accepted (or, for channels that verify on
// their side, the matching platform order itself). Each purchase keeps its
// own payload and order; the merged event payload it set is cleaned by that
// purchase only. Main thread only.

#include "sdk/core/EventPayload.h"
#include "sdk/core/ImplType.h"
#include "sdk/core/records/ClientProduct.h"
#include "sdk/core/records/CreateOrderInfo.h"
#include "sdk/core/records/NativeProductInfo.h"
#include "sdk/core/records/PayOrderInfo.h"
#include "sdk/core/records/PayResponseInfo.h"
#include "sdk/core/records/PlatformOrderInfo.h"
#include "sdk/core/records/Role.h"
#include "sdk/core/registry/IServiceLifecycle.h"
#include "sdk/core/services/IBigDataMonitorService.h"
#include "sdk/core/services/IDeviceService.h"
#include "sdk/core/services/IGatewayService.h"
#include "sdk/core/services/IPackageInnerService.h"
#include "sdk/core/services/IPayService.h"
#include "sdk/core/services/IPlatformPayService.h"
#include "sdk/inprocess/login/LoginFlow.h"

#include <nlohmann/json.hpp>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Quillon::BrennSDK::Native::Server::Svimpl::Pay {

using Login::AwaitablePtr;
using Login::AwaiterPtr;
using Login::Respond;
using Tools::EventPayload;

class AbsPayService : public Services::IPayService,
                      public Svinner::IPlatformPayService,
                      public ::BrennSDK::Runtime::Core::Native::Server::Auxiliary::IServiceLifecycle,
                      public std::enable_shared_from_this<AbsPayService> {
public:
    using Order = std::optional<Services::PayOrderInfo>;
    using Created = std::optional<Svinner::CreateOrderInfo>;
    using PlatformOrder = std::optional<Svinner::PlatformOrderInfo>;
    using Text = std::optional<std::string>;
    using PayloadPtr = std::shared_ptr<EventPayload>;

    static constexpr const char* kEventTag = "client_sdk_event";
    static constexpr int32_t kClientPayPaid = 0;
    static constexpr int32_t kClientPayFailed = 4;
    static constexpr int32_t kClientPayCancelled = 5;

    // IPayService
    std::optional<std::vector<Services::ProductLocalizePrice>> GetProductLocalizePrice(
        const std::optional<std::vector<std::string>>& productIds) override;
    AwaitablePtr<Order> Pay(const std::optional<Services::ClientProduct>& clientProduct, const std::optional<Services::Role>& role,
                            const Text& payload, const std::optional<EventPayload>& bigDataPayload) override;
    // Not offered: System::NotImplementedException at the call.
    AwaitablePtr<Brenn::Base::Boxed::CrossBool> CheckUnconsumedOrder(const Text& productId) override;
    AwaitablePtr<Order> ConsumeOrder(const Text& productId) override;
    AwaitablePtr<Order> PayAfterCheckUnconsumedOrder(const std::optional<Services::ClientProduct>& clientProduct,
                                                     const std::optional<Services::Role>& role, const Text& payload,
                                                     const std::optional<EventPayload>& bigDataPayload) override;
    void RegisterAutoConsumeListener(const System::Action<std::optional<std::vector<Services::PayOrderInfo>>>&) override {}
    void RegisterDiscountListener(const System::Action<std::optional<std::vector<Services::DiscountInfo>>>&) override {}
    AwaitablePtr<Order> ConsumeDiscountOrder(const std::optional<Services::DiscountInfo>& discountInfo, const std::optional<Services::Role>& role,
                                             const Text& payload) override;
    AwaitablePtr<Brenn::Base::Boxed::CrossVoid> GotoSubscribeManagerPage() override;
    AwaitablePtr<std::optional<Services::PurchaseStatus>> QuerySubscribePurchaseStatus(const Text& productId) override;
    void SetNotifyUrl(const Text& url) override { mNotifyUrl = url.value_or(""); }
    AwaitablePtr<Text> GetStoreRegion() override;

    // IPlatformPayService (the adapters')
    Text PayExtra(const std::optional<Svinner::PayResponseInfo>& resp) override = 0;
    Text GetPayDimensionFlag() override = 0;
    AwaitablePtr<PlatformOrder> PlatformPay(const Created& createOrderInfo, const std::optional<Svinner::NativeProductInfo>& productInfo,
                                            const std::optional<EventPayload>& bigDataPayload) override = 0;

    virtual Services::Types::ImplType GetCurrentImplType() = 0;
    // The channel's data as a JSON text; the base names the goods only.
    virtual std::string GenerateChannelData(const Svinner::NativeProductInfo& product, const Services::Role& role);
    virtual std::string PathOfSyncOrder();
    // The synchronisation's body; "" for the base's sign, receipt and order id.
    virtual std::string GetSyncOrderBody(const Svinner::PlatformOrderInfo& order);
    virtual AwaitablePtr<Order> SyncOrder(const Svinner::PlatformOrderInfo& order, const PayloadPtr& payload, const std::string& data);

    void OnServiceLoad() override {}
    void OnServiceStart() override;
    void OnServiceUnload() override {}

    const nlohmann::ordered_json& configureProductMap() const { return ConfigureProductMap; }

    // "openid" of the current account user's attachment; "" when none.
    static std::string AttachOpenId();

protected:
    // A member of the "extra" text read as a JSON object; "" when missing.
    static std::string ExtraMember(const std::optional<Svinner::PayResponseInfo>& resp, const char* member);
    static std::string DataExtra(const std::optional<Svinner::PayResponseInfo>& resp);
    // Fills a service start has not (yet) looked up.
    void Ready();

    std::shared_ptr<Services::IGatewayService> GatewayService;
    std::shared_ptr<Services::IDeviceService> DeviceService;
    std::shared_ptr<Services::IBigDataMonitorService> BigDataMonitorService;
    std::shared_ptr<Svinner::IPackageInnerService> packageInnerService;
    nlohmann::ordered_json ConfigureProductMap = nlohmann::ordered_json::object();
    std::string mNotifyUrl;

private:
    Svinner::NativeProductInfo ConvertAsNativeProduct(const Services::ClientProduct& clientProduct) const;
    AwaitablePtr<Created> CreatOrder(const Svinner::NativeProductInfo& product, const Services::Role& role, const Text& payload);
    // The big-data record of a purchase step.
    void SendEvent(const std::string& eventName, EventPayload& payload, std::optional<int32_t> clientPayCode = std::nullopt);
};

} // namespace Quillon::BrennSDK::Native::Server::Svimpl::Pay
