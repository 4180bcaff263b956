// The numeric codes are shared with the native SDK and the Lua game, which
// compare them as numbers: every one is pinned here in declaration order.

#include "sdk/core/ErrorCodes.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

namespace Sub = Quillon::BrennSDK::Native::Server::Sverror::sub;
namespace Main = Quillon::BrennSDK::Native::Server::Sverror::main::business;

// Compares each constant with a number written out by hand, so renumbering a code in the header
// fails here instead of reaching the other side unnoticed. The expected column must not be
// computed from the constants, because it would then move along with the mistake. Change a number
// in the table only when the other users of the codes change with it.
TEST(ErrorCodesTest, EveryCodeHasItsContractValue) {
    // One row of the contract. Brace initialisation rejects narrowing, so a constant that did not
    // fit into int32_t would stop the build rather than wrap to another number. The largest code
    // in the table, 2199999, is far below the limit of 2147483647.
    struct Code {
        // Written by hand as namespace path plus constant, and used only in the failure message.
        // The path is needed because the last part alone is ambiguous: unknown_error exists in
        // login, account, init and common, and social_error is 901001 in login but 902007 in
        // account.
        const char* name;
        // Taken from the header's constant, so a row whose constant was renamed or removed no
        // longer compiles.
        int32_t actual;
        int32_t expected;
    };
    // The main codes from login to pay are a group prefix followed by a three-digit index: 906 *
    // 1000 + 12 gives 906012 for pay_check_order_pcenter_error. Catch-all codes sit at the end of
    // a range, such as 901999, 902999 and 906999. Gaps in the numbering belong to the contract and
    // must not be closed up: account goes from 902008 to 902017, and pay from 906021 to 906998.
    // The two translate codes have different prefixes, 814 and 911, so a group can't always be
    // recognised by one prefix.
    const std::vector<Code> codes = {
        {"sub.login.social_failed", Sub::login::social_failed, 10001},
        {"sub.login.social_cancel", Sub::login::social_cancel, 10002},
        {"sub.login.auth_user_info_mismatch", Sub::login::auth_user_info_mismatch, 10003},
        {"sub.network.network_failed", Sub::network::network_failed, 11001},
        {"sub.ad.ad_not_cache", Sub::ad::ad_not_cache, 12001},
        {"sub.ad.ad_mismatch_error", Sub::ad::ad_mismatch_error, 12002},
        {"sub.common.common_sync_method_error", Sub::common::common_sync_method_error, 19901},
        {"main.login.social_error", Main::login::social_error, 901001},
        {"main.login.social_canceled", Main::login::social_canceled, 901002},
        {"main.login.ucenter_error", Main::login::ucenter_error, 901003},
        {"main.login.gateway_error", Main::login::gateway_error, 901004},
        {"main.login.authorize_error", Main::login::authorize_error, 901005},
        {"main.login.account_unregister", Main::login::account_unregister, 901006},
        {"main.login.current_in_login_page", Main::login::current_in_login_page, 901007},
        {"main.login.unknown_error", Main::login::unknown_error, 901999},
        {"main.account.user_not_login", Main::account::user_not_login, 902001},
        {"main.account.ucenter_error", Main::account::ucenter_error, 902002},
        {"main.account.refresh_token_empty", Main::account::refresh_token_empty, 902003},
        {"main.account.session_token_invalid", Main::account::session_token_invalid, 902004},
        {"main.account.gateway_error", Main::account::gateway_error, 902005},
        {"main.account.platform_not_found", Main::account::platform_not_found, 902006},
        {"main.account.social_error", Main::account::social_error, 902007},
        {"main.account.social_canceled", Main::account::social_canceled, 902008},
        {"main.account.user_not_unregister", Main::account::user_not_unregister, 902017},
        {"main.account.user_unregister", Main::account::user_unregister, 902018},
        {"main.account.unregister_device_mismatch", Main::account::unregister_device_mismatch, 902019},
        {"main.account.illegal_arguments_error", Main::account::illegal_arguments_error, 902020},
        {"main.account.unknown_error", Main::account::unknown_error, 902999},
        {"main.ad.ad_param_error", Main::ad::ad_param_error, 903001},
        {"main.ad.ad_not_ready", Main::ad::ad_not_ready, 903002},
        {"main.ad.ad_not_permit_reward", Main::ad::ad_not_permit_reward, 903003},
        {"main.ad.ad_playback_failed", Main::ad::ad_playback_failed, 903004},
        {"main.ad.ad_user_cancel_watch", Main::ad::ad_user_cancel_watch, 903005},
        {"main.ad.ad_load_failed", Main::ad::ad_load_failed, 903006},
        {"main.ad.ad_unknown_error", Main::ad::ad_unknown_error, 903999},
        {"main.netwrok.gateway_param_error", Main::netwrok::gateway_param_error, 904001},
        {"main.netwrok.gateway_connect_failed", Main::netwrok::gateway_connect_failed, 904002},
        {"main.netwrok.gateway_request_failed", Main::netwrok::gateway_request_failed, 904003},
        {"main.netwrok.gateway_respond_error", Main::netwrok::gateway_respond_error, 904004},
        {"main.init.prepare_env_failed", Main::init::prepare_env_failed, 905001},
        {"main.init.social_platform_error", Main::init::social_platform_error, 905002},
        {"main.init.gateway_error", Main::init::gateway_error, 905003},
        {"main.init.sdk_not_ready", Main::init::sdk_not_ready, 905004},
        {"main.init.unknown_error", Main::init::unknown_error, 905999},
        {"main.pay.pay_param_error", Main::pay::pay_param_error, 906001},
        {"main.pay.pay_not_login", Main::pay::pay_not_login, 906002},
        {"main.pay.pay_connect_platform_failed", Main::pay::pay_connect_platform_failed, 906003},
        {"main.pay.pay_query_unconsumed_failed", Main::pay::pay_query_unconsumed_failed, 906004},
        {"main.pay.pay_product_unconsumed", Main::pay::pay_product_unconsumed, 906005},
        {"main.pay.pay_create_order_user_limit", Main::pay::pay_create_order_user_limit, 906006},
        {"main.pay.pay_create_order_pcenter_error", Main::pay::pay_create_order_pcenter_error, 906007},
        {"main.pay.pay_create_order_token_error", Main::pay::pay_create_order_token_error, 906008},
        {"main.pay.pay_create_order_gateway_error", Main::pay::pay_create_order_gateway_error, 906009},
        {"main.pay.pay_platform_purchase_error", Main::pay::pay_platform_purchase_error, 906010},
        {"main.pay.pay_platform_purchase_canceled", Main::pay::pay_platform_purchase_canceled, 906011},
        {"main.pay.pay_check_order_pcenter_error", Main::pay::pay_check_order_pcenter_error, 906012},
        {"main.pay.pay_check_order_token_error", Main::pay::pay_check_order_token_error, 906013},
        {"main.pay.pay_check_order_gateway_error", Main::pay::pay_check_order_gateway_error, 906014},
        {"main.pay.pay_check_product_abnormal", Main::pay::pay_check_product_abnormal, 906015},
        {"main.pay.pay_unconsumed_pcenter_error", Main::pay::pay_unconsumed_pcenter_error, 906016},
        {"main.pay.pay_check_purchase_pending", Main::pay::pay_check_purchase_pending, 906017},
        {"main.pay.pay_open_subs_manager_page_failed", Main::pay::pay_open_subs_manager_page_failed, 906018},
        {"main.pay.pay_query_subs_status_failed", Main::pay::pay_query_subs_status_failed, 906019},
        {"main.pay.pay_consume_discount_status_error", Main::pay::pay_consume_discount_status_error, 906020},
        {"main.pay.pay_open_customer_failed", Main::pay::pay_open_customer_failed, 906021},
        {"main.pay.pay_operate_not_support", Main::pay::pay_operate_not_support, 906998},
        {"main.pay.pay_unknown_error", Main::pay::pay_unknown_error, 906999},
        {"main.translate.translate_param_error", Main::translate::translate_param_error, 814001},
        {"main.translate.translate_error", Main::translate::translate_error, 911001},
        {"main.cloudStorage.cloud_storage_error", Main::cloudStorage::cloud_storage_error, 913001},
        {"main.common.service_has_multiple_instances", Main::common::service_has_multiple_instances, 2199994},
        {"main.common.engine_proxy_not_found", Main::common::engine_proxy_not_found, 2199995},
        {"main.common.native_init_failed", Main::common::native_init_failed, 2199996},
        {"main.common.native_bridge_undefined", Main::common::native_bridge_undefined, 2199997},
        {"main.common.service_undefined", Main::common::service_undefined, 2199998},
        {"main.common.unknown_error", Main::common::unknown_error, 2199999},
    };
    // The loop below can't notice a row that was lost, since it checks only what is there; the
    // count can. It is made up of 7 sub codes and 69 main codes. A new constant needs both a row
    // above and a higher count here.
    ASSERT_EQ(codes.size(), 76u);
    for (const auto& code : codes) {
        // EXPECT keeps the loop going, so one run lists the wrong codes by name, where ASSERT
        // would stop at the first. If 901004 to 901007 all moved up by one, four failures would
        // appear, which points to a shift rather than a single mistyped number.
        EXPECT_EQ(code.actual, code.expected) << code.name;
    }
}

} // namespace
