/*
 * Constants without state, whose values fit the step argument of PayLogHelper::Event. The value
 * carries only a number, so a reader of the events needs this table to find the step.
 */
#pragma once
// The event ids of "kiln-pc-sdk-pay": the steps of the pay flow ("pay_1000"
// to "pay_1031" without 1003, then "pay_1996" to "pay_1999"), some of them
// for flows no in-process service carries.

namespace Quillon::BrennSDK::Native::Server::Svimpl::Tools {

struct PaySetp {
    // The ids report where a flow stands and are not error codes: starts, successes and failures
    // share one number range.
    static constexpr const char* param_error = "pay_1000";
    static constexpr const char* not_login = "pay_1001";
    static constexpr const char* pay_process_start = "pay_1002";
    static constexpr const char* start_connect_third = "pay_1004";
    static constexpr const char* connect_third_failed = "pay_1005";
    // Queries for unconsumed orders have two sets of ids, 1006 to 1008 here and 1023 to 1025 with
    // the consumed_ prefix, so the events show which process asked. This set has an id for an
    // order that was found, the other for none found.
    static constexpr const char* start_query_unconsumed_order = "pay_1006";
    static constexpr const char* query_unconsumed_order_failed = "pay_1007";
    static constexpr const char* exist_unconsumed_order = "pay_1008";
    static constexpr const char* start_create_order = "pay_1009";
    static constexpr const char* create_order_success = "pay_1010";
    static constexpr const char* create_order_failed = "pay_1011";
    static constexpr const char* start_third_pay = "pay_1012";
    static constexpr const char* third_pay_success = "pay_1013";
    static constexpr const char* third_pay_failed = "pay_1014";
    // A cancelled payment has its own id and need not be counted among the failures of 1014.
    static constexpr const char* third_pay_canceled = "pay_1015";
    static constexpr const char* start_check_order = "pay_1016";
    static constexpr const char* check_order_success = "pay_1017";
    static constexpr const char* check_order_failed = "pay_1018";
    static constexpr const char* start_consume_third_order = "pay_1019";
    static constexpr const char* consume_third_order_failed = "pay_1020";
    static constexpr const char* consume_third_order_success = "pay_1021";
    // Opens the consumed_ process, as 1002 opens the pay process.
    static constexpr const char* consumed_process_start = "pay_1022";
    static constexpr const char* consumed_start_query_unconsumed_order = "pay_1023";
    static constexpr const char* consumed_query_unconsumed_order_failed = "pay_1024";
    static constexpr const char* consumed_not_exist_unconsumed_order = "pay_1025";
    static constexpr const char* start_check_unconsumed_order = "pay_1026";
    static constexpr const char* check_unconsumed_order_success = "pay_1027";
    static constexpr const char* check_unconsumed_order_fail = "pay_1028";
    static constexpr const char* third_pay_outapp_success = "pay_1029";
    static constexpr const char* get_local_price_success = "pay_1030";
    static constexpr const char* get_local_price_fail = "pay_1031";
    // The last four ids close the two processes, each with a success and a failure: 1996 and 1997
    // belong to the start at 1022, 1998 and 1999 to the start at 1002.
    static constexpr const char* consumed_process_success = "pay_1996";
    static constexpr const char* consumed_process_failed = "pay_1997";
    static constexpr const char* pay_process_success = "pay_1998";
    static constexpr const char* pay_process_failed = "pay_1999";
};

} // namespace Quillon::BrennSDK::Native::Server::Svimpl::Tools
