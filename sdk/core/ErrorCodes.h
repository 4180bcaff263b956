/*
 * Holds compile-time integers in plain structs, split over two namespaces: five-digit sub-codes
 * and main codes of six or seven digits. The two sets share no number, so a bare value shows which
 * set it belongs to. The holder names login, ad and common exist in both namespaces, so callers
 * need to qualify them to get the intended level. There is no state and no lookup here; code
 * compares a received number with these constants.
 */
#pragma once
// Numeric codes of the SDK's failures. Main codes say which business area
// failed and how; sub-codes name the lower layer's failure. The ranges are
// part of the contract with the native SDK and the script (901xxx login,
// 902xxx account, 903xxx ad, 904xxx network, 905xxx init, 906xxx pay,
// 911xxx and 814001 translate, 913xxx cloud storage, 21999xx common), so
// these values never change.

#include <cstdint>

namespace Quillon::BrennSDK::Native::Server::Sverror::sub {

// Sub-codes are grouped by thousands: 10xxx here, 11xxx for network, 12xxx for ad. They carry no
// main code inside them, so the pair has to be passed on together to keep both facts.
struct login {
    static constexpr int32_t social_failed = 10001;
    static constexpr int32_t social_cancel = 10002;
    static constexpr int32_t auth_user_info_mismatch = 10003;
};

// Spelt correctly here, unlike its main-code counterpart, so the two holders cannot be swapped by
// changing the namespace alone.
struct network {
    static constexpr int32_t network_failed = 11001;
};

struct ad {
    static constexpr int32_t ad_not_cache = 12001;
    static constexpr int32_t ad_mismatch_error = 12002;
};

// Sits at 199xx, well above the other groups, which leaves 13xxx to 18xxx unused in this list.
struct common {
    static constexpr int32_t common_sync_method_error = 19901;
};

} // namespace Quillon::BrennSDK::Native::Server::Sverror::sub

namespace Quillon::BrennSDK::Native::Server::Sverror::main::business {

// Specific codes count up from 901001, and the catch-all takes the top of the range, 901999. A new
// code goes between them without moving an existing value.
struct login {
    static constexpr int32_t social_error = 901001;
    static constexpr int32_t social_canceled = 901002;
    static constexpr int32_t ucenter_error = 901003;
    static constexpr int32_t gateway_error = 901004;
    static constexpr int32_t authorize_error = 901005;
    static constexpr int32_t account_unregister = 901006;
    static constexpr int32_t current_in_login_page = 901007;
    static constexpr int32_t unknown_error = 901999;
};

// Several names repeat those of login with other numbers: social_error is 902007 here but 901001
// there, and ucenter_error is 902002 against 901003. Compare with the holder of the area that
// failed, not by name alone.
struct account {
    static constexpr int32_t user_not_login = 902001;
    static constexpr int32_t ucenter_error = 902002;
    static constexpr int32_t refresh_token_empty = 902003;
    static constexpr int32_t session_token_invalid = 902004;
    static constexpr int32_t gateway_error = 902005;
    static constexpr int32_t platform_not_found = 902006;
    static constexpr int32_t social_error = 902007;
    static constexpr int32_t social_canceled = 902008;
    // 902009 to 902016 are not assigned.
    static constexpr int32_t user_not_unregister = 902017;
    // One digit away from the opposite state: 902017 means not unregistered, 902018 means
    // unregistered.
    static constexpr int32_t user_unregister = 902018;
    static constexpr int32_t unregister_device_mismatch = 902019;
    static constexpr int32_t illegal_arguments_error = 902020;
    static constexpr int32_t unknown_error = 902999;
};

// The names repeat the ad_ prefix, so the catch-all is ad_unknown_error, not unknown_error as in
// login, account and init.
struct ad {
    static constexpr int32_t ad_param_error = 903001;
    static constexpr int32_t ad_not_ready = 903002;
    static constexpr int32_t ad_not_permit_reward = 903003;
    static constexpr int32_t ad_playback_failed = 903004;
    static constexpr int32_t ad_user_cancel_watch = 903005;
    static constexpr int32_t ad_load_failed = 903006;
    static constexpr int32_t ad_unknown_error = 903999;
};

// The holder's name is misspelt in the native SDK too; kept so both sides agree.
struct netwrok {
    // This group has no catch-all at 904999, so a handler cannot count on an unknown code existing
    // for each area.
    static constexpr int32_t gateway_param_error = 904001;
    static constexpr int32_t gateway_connect_failed = 904002;
    static constexpr int32_t gateway_request_failed = 904003;
    static constexpr int32_t gateway_respond_error = 904004;
};

struct init {
    static constexpr int32_t prepare_env_failed = 905001;
    static constexpr int32_t social_platform_error = 905002;
    static constexpr int32_t gateway_error = 905003;
    static constexpr int32_t sdk_not_ready = 905004;
    static constexpr int32_t unknown_error = 905999;
};

// Specific codes run without a gap from 906001 to 906021. The two general ones, 906998 and 906999,
// stay at the top so the run can grow.
struct pay {
    static constexpr int32_t pay_param_error = 906001;
    static constexpr int32_t pay_not_login = 906002;
    static constexpr int32_t pay_connect_platform_failed = 906003;
    static constexpr int32_t pay_query_unconsumed_failed = 906004;
    static constexpr int32_t pay_product_unconsumed = 906005;
    static constexpr int32_t pay_create_order_user_limit = 906006;
    static constexpr int32_t pay_create_order_pcenter_error = 906007;
    static constexpr int32_t pay_create_order_token_error = 906008;
    static constexpr int32_t pay_create_order_gateway_error = 906009;
    static constexpr int32_t pay_platform_purchase_error = 906010;
    static constexpr int32_t pay_platform_purchase_canceled = 906011;
    static constexpr int32_t pay_check_order_pcenter_error = 906012;
    static constexpr int32_t pay_check_order_token_error = 906013;
    static constexpr int32_t pay_check_order_gateway_error = 906014;
    static constexpr int32_t pay_check_product_abnormal = 906015;
    static constexpr int32_t pay_unconsumed_pcenter_error = 906016;
    static constexpr int32_t pay_check_purchase_pending = 906017;
    static constexpr int32_t pay_open_subs_manager_page_failed = 906018;
    static constexpr int32_t pay_query_subs_status_failed = 906019;
    static constexpr int32_t pay_consume_discount_status_error = 906020;
    static constexpr int32_t pay_open_customer_failed = 906021;
    static constexpr int32_t pay_operate_not_support = 906998;
    static constexpr int32_t pay_unknown_error = 906999;
};

struct translate {
    // Outside the 911 range on purpose: the server assigned it first.
    static constexpr int32_t translate_param_error = 814001;
    // Dividing by 1000 gives 911 for this code but 814 for the one above, so area detection by
    // prefix must accept both.
    static constexpr int32_t translate_error = 911001;
};

struct cloudStorage {
    static constexpr int32_t cloud_storage_error = 913001;
};

// These values have seven digits, so the area needs a different split: 2199994 / 100 gives 21999,
// while / 1000 gives 2199. The codes fill the range downwards from the catch-all 2199999.
struct common {
    static constexpr int32_t service_has_multiple_instances = 2199994;
    static constexpr int32_t engine_proxy_not_found = 2199995;
    static constexpr int32_t native_init_failed = 2199996;
    static constexpr int32_t native_bridge_undefined = 2199997;
    static constexpr int32_t service_undefined = 2199998;
    static constexpr int32_t unknown_error = 2199999;
};

} // namespace Quillon::BrennSDK::Native::Server::Sverror::main::business
