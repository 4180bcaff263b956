#pragma once
// Marlo.SdkPayService: in-app purchase for the Lua game over the platform's
// pay service (IPayService): purchases, unconsumed and discount orders,
// localised prices, subscription status and the order listeners. Every
// operation names its provider (null or "" the default one) and goes to that
// provider's service; the holder keeps one per provider.
//
// Callbacks of codes first with a message, (code, subCode, order, message),
// carry nil on success and SdkHelper's text of the failure otherwise. The
// product, role, discount and payload reach the platform as copies taken at
// the call, so two purchases in flight never share a record. The order
// listeners run on the main thread whichever thread the platform calls from.

#include "sdk/facades/ISdkService.h"
#include "sdk/facades/SdkDictionaryData.h"
#include "sdk/facades/SdkService.h"

#include "sdk/core/records/DiscountInfo.h"
#include "sdk/core/records/PayOrderInfo.h"
#include "sdk/core/records/ProductLocalizePrice.h"
#include "sdk/core/records/PurchaseStatus.h"
#include "sdk/core/records/Role.h"
#include "sdk/core/services/IPayService.h"

#include "kiln/base/Delegate.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Marlo {

class SdkPayService : public ISdkService {
public:
    static constexpr const char* kListNullMessage = "GetProductLocalizePrice return list is null";

    using Text = std::optional<std::string>;
    using Order = std::shared_ptr<Quillon::BrennSDK::Services::PayOrderInfo>;
    using RolePtr = std::shared_ptr<Quillon::BrennSDK::Services::Role>;
    using Discount = std::shared_ptr<Quillon::BrennSDK::Services::DiscountInfo>;
    using Status = std::shared_ptr<Quillon::BrennSDK::Services::PurchaseStatus>;
    using Price = std::shared_ptr<Quillon::BrennSDK::Services::ProductLocalizePrice>;
    using Ids = std::shared_ptr<std::vector<std::string>>;
    using Prices = std::shared_ptr<std::vector<Price>>;
    using Orders = std::shared_ptr<std::vector<Order>>;
    using Discounts = std::shared_ptr<std::vector<Discount>>;

    using CheckCallback = System::Action<int, int, bool>;
    using OrderCallback = System::Action<int, int, Order, Text>;
    using OrderFirstCallback = System::Action<Order, int, int>;
    using StatusFirstCallback = System::Action<Status, int, int>;
    // Nil when the platform reported no list.
    using OrdersListener = System::Action<Orders>;
    using DiscountsListener = System::Action<Discounts>;

    void CheckUnconsumedOrder(const Text& provider, const Text& productId, CheckCallback callback);
    void ConsumeOrder(const Text& provider, const Text& productId, OrderCallback callback);
    // Nil when the platform answers no list, the ids are nil or the call fails.
    Prices GetProductLocalizePrice(const Text& provider, const Ids& productIds);
    // Writes the purchase line to the log in debug mode.
    void Pay(const Text& provider, const Text& productId, const Text& productName, const RolePtr& role,
             const Text& payload, const std::shared_ptr<SdkDictionaryData>& bigdataPayload, OrderCallback callback);
    void PayAfterCheckUnconsumedOrder(const Text& provider, const Text& productId, const Text& productName,
                                      const RolePtr& role, const Text& payload,
                                      const std::shared_ptr<SdkDictionaryData>& bigdataPayload,
                                      OrderCallback callback);
    void SetNotifyUrl(const Text& provider, const Text& url);
    void SetAutoConsumeListener(const Text& provider, OrdersListener listener);
    void RegisterDiscountListener(const Text& provider, DiscountsListener listener);
    void ConsumeDiscountOrder(const Text& provider, const Discount& discountInfo, const RolePtr& role,
                              const Text& payload, OrderFirstCallback callback);
    // The page's own outcome is not delivered.
    void GotoSubscribeManagerPage(const Text& provider);
    void QuerySubscribePurchaseStatus(const Text& provider, const Text& productId, StatusFirstCallback callback);

    // The purchase line written in debug mode (role and payload as JSON).
    static std::string PayLogLine(const Text& productId, const Text& productName, const Text& payload,
                                  const RolePtr& role, const std::shared_ptr<SdkDictionaryData>& bigdataPayload);

protected:
    SdkService<Quillon::BrennSDK::Services::IPayService>& Service() { return m_Service; }

private:
    std::shared_ptr<Quillon::BrennSDK::Services::IPayService> GetPayService(const Text& provider);
    void Purchase(const char* operation, const Text& provider, const Text& productId, const Text& productName,
                  const RolePtr& role, const Text& payload, const std::shared_ptr<SdkDictionaryData>& bigdataPayload,
                  OrderCallback callback);

    SdkService<Quillon::BrennSDK::Services::IPayService> m_Service;
};

} // namespace Marlo
