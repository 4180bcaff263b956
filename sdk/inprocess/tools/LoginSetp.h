/*
 * Constants without state, whose values fit the step argument of LoginLogHelper::Event and so
 * become the reported event id.
 */
#pragma once
// The event ids of "kiln-pc-sdk-login": the steps of the login, account and
// anti-addiction flows.

namespace Quillon::BrennSDK::Native::Server::Svimpl::Tools {

struct LoginSetp {
    // Down to login_err the value equals the constant's name, so either can be searched for in the
    // events.
    static constexpr const char* login_start = "login_start";
    static constexpr const char* login_third_start = "login_third_start";
    static constexpr const char* login_third_success = "login_third_success";
    static constexpr const char* login_third_error = "login_third_error";
    static constexpr const char* login_helper_start = "login_helper_start";
    static constexpr const char* login_helper_success = "login_helper_success";
    static constexpr const char* login_anti_start = "login_anti_start";
    static constexpr const char* login_anti_success = "login_anti_success";
    static constexpr const char* login_anti_err = "login_anti_err";
    static constexpr const char* login_success = "login_success";
    static constexpr const char* login_err = "login_err";
    // From here on the values are camel case and differ from the constants' names. The literal is
    // what gets reported, letter for letter, so editing one makes it a different event id.
    static constexpr const char* token_login_start = "tokenLoginStart";
    static constexpr const char* token_login_success = "tokenLoginSucess";
    static constexpr const char* token_login_error = "tokenLoginError";
    static constexpr const char* email_login_start = "emailLoginStart";
    static constexpr const char* email_login_success = "emailLoginSucess";
    static constexpr const char* email_login_error = "emailLoginError";
};

} // namespace Quillon::BrennSDK::Native::Server::Svimpl::Tools
