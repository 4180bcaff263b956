/*
 * Maps the C++ type of each script-facing facade to its full name and a factory that
 * default-constructs it. Entry builds one pair per class, Entries collects the pairs in a table
 * made once, and Find looks a type up there. MarloSdk::GetSdkService asks Find, calls Make on the
 * entry it gets and keeps the object, so nothing here holds a facade. For a class that is not
 * listed, the registry logs a failure and returns null.
 */
#include "sdk/facades/FacadeCatalogue.h"

#include "sdk/facades/SdkAccountService.h"
#include "sdk/facades/SdkAdjustService.h"
#include "sdk/facades/SdkAdManagerService.h"
#include "sdk/facades/SdkAdService.h"
#include "sdk/facades/SdkAppleGameCenterService.h"
#include "sdk/facades/SdkAppMetricaMonitor.h"
#include "sdk/facades/SdkAppsFlyerService.h"
#include "sdk/facades/SdkAssetPackService.h"
#include "sdk/facades/SDKAuthenticateService.h"
#include "sdk/facades/SdkBigDataMonitorService.h"
#include "sdk/facades/SdkChannelService.h"
#include "sdk/facades/SdkCrashService.h"
#include "sdk/facades/SdkCustomerService.h"
#include "sdk/facades/SdkDeepLinkService.h"
#include "sdk/facades/SdkDeleteAccountService.h"
#include "sdk/facades/SdkDevicePushService.h"
#include "sdk/facades/SdkDeviceService.h"
#include "sdk/facades/SdkDouyinMonitor.h"
#include "sdk/facades/SdkEventService.h"
#include "sdk/facades/SdkFacebookMonitorService.h"
#include "sdk/facades/SdkFirebaseService.h"
#include "sdk/facades/SdkGatewayService.h"
#include "sdk/facades/SdkLoginService.h"
#include "sdk/facades/SdkMarloMonitorService.h"
#include "sdk/facades/SdkNotifyService.h"
#include "sdk/facades/SdkPackageService.h"
#include "sdk/facades/SdkPayService.h"
#include "sdk/facades/SdkProtocolService.h"
#include "sdk/facades/SDKPushService.h"
#include "sdk/facades/SdkRangersMonitor.h"
#include "sdk/facades/SdkReviewService.h"
#include "sdk/facades/SdkShareService.h"
#include "sdk/facades/SdkSolarEngineMonitorService.h"
#include "sdk/facades/SdkTencentDataNexusService.h"
#include "sdk/facades/SdkTencentMobileDataNexusService.h"
#include "sdk/facades/SdkTrackingIOService.h"
#include "sdk/facades/SdkTranslateService.h"
#include "sdk/facades/SdkUtilityService.h"
#include "sdk/facades/SdkWebViewService.h"
#include "sdk/facades/SdkWechatShareService.h"
#include "sdk/facades/SdkWechatSubscribeService.h"
#include "sdk/facades/SdkYouMeService.h"

namespace Marlo {

namespace {

// T must derive from ISdkService and be constructible without arguments, or the table does not
// compile. The name is passed by hand beside the type and nothing checks that the two agree, so
// rename both together.
template <class T>
std::pair<const std::type_index, FacadeEntry> Entry(const char* name) {
    // The key is the exact type that IMarloSdk::GetSdkService<T> asks with. The lambda captures
    // nothing and makes a new object on each call; handing out the same one afterwards is the
    // registry's work. For "SdkPayService" the stored name becomes "Marlo.SdkPayService", which
    // the registry puts in its message when Make gives null.
    return {std::type_index(typeid(T)),
            FacadeEntry{std::string("Marlo.") + name, [] { return std::shared_ptr<ISdkService>(std::make_shared<T>()); }}};
}

} // namespace

const std::unordered_map<std::type_index, FacadeEntry>& FacadeCatalogue::Entries() {
    // Built on the first call, under the language's thread-safe static initialisation, and const
    // from then on. Building it constructs no facade, it only stores factories. The order of the
    // list has no effect on lookup, and a type listed twice would still have one entry.
    static const std::unordered_map<std::type_index, FacadeEntry> s_Entries = {
        Entry<SdkPackageService>("SdkPackageService"),
        Entry<SdkDeviceService>("SdkDeviceService"),
        Entry<SdkUtilityService>("SdkUtilityService"),
        Entry<SdkProtocolService>("SdkProtocolService"),
        Entry<SdkGatewayService>("SdkGatewayService"),
        Entry<SdkAssetPackService>("SdkAssetPackService"),
        Entry<SdkAccountService>("SdkAccountService"),
        Entry<SdkLoginService>("SdkLoginService"),
        Entry<SdkChannelService>("SdkChannelService"),
        Entry<SDKAuthenticateService>("SDKAuthenticateService"),
        Entry<SdkDeleteAccountService>("SdkDeleteAccountService"),
        Entry<SdkAppleGameCenterService>("SdkAppleGameCenterService"),
        Entry<SdkPayService>("SdkPayService"),
        Entry<SdkReviewService>("SdkReviewService"),
        Entry<SdkAdService>("SdkAdService"),
        Entry<SdkAdManagerService>("SdkAdManagerService"),
        Entry<SdkFirebaseService>("SdkFirebaseService"),
        Entry<SDKPushService>("SDKPushService"),
        Entry<SdkDevicePushService>("SdkDevicePushService"),
        Entry<SdkNotifyService>("SdkNotifyService"),
        Entry<SdkShareService>("SdkShareService"),
        Entry<SdkWebViewService>("SdkWebViewService"),
        Entry<SdkTranslateService>("SdkTranslateService"),
        Entry<SdkDeepLinkService>("SdkDeepLinkService"),
        Entry<SdkWechatSubscribeService>("SdkWechatSubscribeService"),
        Entry<SdkYouMeService>("SdkYouMeService"),
        Entry<SdkAdjustService>("SdkAdjustService"),
        Entry<SdkAppMetricaMonitor>("SdkAppMetricaMonitor"),
        Entry<SdkAppsFlyerService>("SdkAppsFlyerService"),
        Entry<SdkFacebookMonitorService>("SdkFacebookMonitorService"),
        Entry<SdkRangersMonitor>("SdkRangersMonitor"),
        Entry<SdkSolarEngineMonitorService>("SdkSolarEngineMonitorService"),
        Entry<SdkTrackingIOService>("SdkTrackingIOService"),
        Entry<SdkTencentMobileDataNexusService>("SdkTencentMobileDataNexusService"),
        Entry<SdkTencentDataNexusService>("SdkTencentDataNexusService"),
        Entry<SdkDouyinMonitor>("SdkDouyinMonitor"),
        Entry<SdkBigDataMonitorService>("SdkBigDataMonitorService"),
        Entry<SdkMarloMonitorService>("SdkMarloMonitorService"),
        Entry<SdkEventService>("SdkEventService"),
        Entry<SdkCrashService>("SdkCrashService"),
        Entry<SdkCustomerService>("SdkCustomerService"),
        Entry<SdkWechatShareService>("SdkWechatShareService"),
    };
    return s_Entries;
}

// The match is exact: asking with a base class such as ISdkService finds nothing, even though the
// listed facades derive from it.
const FacadeEntry* FacadeCatalogue::Find(std::type_index type) {
    auto found = Entries().find(type);
    // The pointer stays valid for callers to keep, since the static map is not changed after it is
    // built.
    return found == Entries().end() ? nullptr : &found->second;
}

} // namespace Marlo
