/*
 * Holds the fixed strings that address a gateway call, in two sets that travel separately: one
 * names the service in a header, the other the operation in the URL. A request needs one of each,
 * and both are sent as written, so an edit to a literal changes what the gateway is asked for.
 */
#pragma once
// The API gateway's paths: the service path goes into the header
// "Api-Gateway-Path", the HTTP path is appended to the chosen host's address.
// Values are data of the gateway: a leading "/" of some HTTP paths is kept
// (the router treats both forms alike). The probe path "ping" is the
// router's own (NetworkRequestHelper::kPingPath).

namespace Quillon::BrennSDK::Native::Server::Svimpl::Net {

// Nothing in the types ties an HTTP path to its service path. The caller picks both, and a
// mismatched pair still compiles.
struct GatewayPath {
    // These values never become part of the address, so two requests can share a URL form and
    // differ only in this header.
    struct ServicePath {
        static constexpr const char* UCenterV4 = "user_center_v4";
        // The value shares no word with the constant's name, so search for the literal when
        // matching recorded traffic.
        static constexpr const char* PayCenter = "third_part_service";
        static constexpr const char* CloudVault = "cloud_vault";
        static constexpr const char* AntiAddiction = "anti_addiction";
        static constexpr const char* Translation = "translation";
    };

    // The members are plain character pointers: == between two of them compares addresses, so wrap
    // one in std::string or std::string_view to compare the text.
    struct HttpPath {
        // The second segment is "client" for some operations and "marlosdk" for others, even among
        // related ones such as generating and checking a captcha. Take the whole constant instead
        // of building a path from a prefix.
        static constexpr const char* ucenter_device_login = "usercenter/client/LoginDevice";
        static constexpr const char* ucenter_social_login = "usercenter/client/SocialLogin";
        static constexpr const char* ucenter_third_login = "usercenter/client/ThirdLogin";
        static constexpr const char* ucenter_social_bind = "usercenter/client/SocialBind";
        static constexpr const char* ucenter_fast_login = "usercenter/client/FastLogin";
        static constexpr const char* ucenter_check_phone_captcha = "usercenter/marlosdk/CheckPhoneCaptcha";
        // The token forms are paths of their own, not the plain path with a parameter. For email
        // the constant says "email" while the path says "Mail".
        static constexpr const char* ucenter_check_phone_captcha_by_token = "usercenter/marlosdk/CheckPhoneCaptchaByToken";
        static constexpr const char* ucenter_check_email_captcha_by_token = "usercenter/marlosdk/CheckMailCaptchaByToken";
        static constexpr const char* ucenter_check_email_captcha = "usercenter/marlosdk/CheckMailCaptcha";
        static constexpr const char* ucenter_bind_mail_info_with_password = "usercenter/marlosdk/BindMailAndTypeAndPsw";
        static constexpr const char* ucenter_bind_mail_info = "usercenter/marlosdk/BindMailAndType";
        static constexpr const char* ucenter_bind_phone = "usercenter/marlosdk/BindPhone";
        static constexpr const char* ucenter_check_user_identity = "usercenter/client/CheckUserInfoIdentity";
        static constexpr const char* ucenter_bind_mail_info_without_captcha = "usercenter/marlosdk/BindMailInfoWithOutCaptcha";
        static constexpr const char* ucenter_generate_email_captcha = "usercenter/client/GenerateEmailCaptcha";
        static constexpr const char* ucenter_generate_phone_captcha = "usercenter/client/GeneratePhoneCaptcha";
        // The verbs of name and path cross over here: change_password_by_token goes to
        // ResetPasswordByToken, while change_password_by_captcha goes to ChangePassword. Choose by
        // the constant, not by the verb in the path.
        static constexpr const char* ucenter_change_password_by_token = "usercenter/marlosdk/ResetPasswordByToken";
        static constexpr const char* ucenter_change_password_by_captcha = "usercenter/marlosdk/ChangePassword";
        static constexpr const char* ucenter_reset_password_when_forget_by_phone = "usercenter/marlosdk/ResetPassword";
        static constexpr const char* ucenter_reset_password_when_forget_by_email = "usercenter/marlosdk/ResetPasswordByEmailAndType";
        static constexpr const char* ucenter_generate_token_captcha = "usercenter/client/GenerateTokenCaptcha";
        static constexpr const char* ucenter_generate_token_mail_info_captcha = "usercenter/client/GenerateTokenMailInfoCaptcha";
        static constexpr const char* ucenter_change_bind_phone = "usercenter/marlosdk/ChangeBindPhone";
        static constexpr const char* ucenter_change_bind_email_and_type = "usercenter/marlosdk/ChangeBindEmailAndType";
        static constexpr const char* ucenter_check_email_binded = "usercenter/marlosdk/CheckMailBinded";
        static constexpr const char* ucenter_check_old_mail_captcha = "usercenter/marlosdk/CheckOldMailCaptcha";
        static constexpr const char* ucenter_check_old_phone_captcha = "usercenter/marlosdk/CheckOldPhoneCaptcha";
        // One of the values with a leading "/", so code that joins a path to a host address meets
        // both forms.
        static constexpr const char* ucenter_refresh_user_token = "/usercenter/client/RefreshUserToken";
        static constexpr const char* ucenter_login_by_email = "usercenter/marlosdk/LoginVeskarPavilionByMail";
        static constexpr const char* ucenter_login_by_phone = "usercenter/marlosdk/LoginPhone";
        // This path and the next two differ by a word in the last segment: "Cancellation",
        // "CancellationChinese" and "CancelCancellation". They are easy to swap by mistake, and
        // the compiler cannot tell them apart.
        static constexpr const char* ucenter_user_cancellation = "usercenter/marlosdk/GameCancellationUser";
        static constexpr const char* ucenter_user_cancellation_with_check = "usercenter/marlosdk/GameCancellationChineseUser";
        static constexpr const char* ucenter_user_cancel_cancellation = "usercenter/marlosdk/GameCancelCancellationUser";
        static constexpr const char* ucenter_get_user_info = "usercenter/marlosdk/GetUserInfo";
        static constexpr const char* ucenter_register_email = "/usercenter/marlosdk/RegisterEmail";
        // "Bing" is part of the value sent; respelling it would name a different path.
        static constexpr const char* ucenter_verification = "usercenter/client/IdentityBingLimitAge";
        // Ends in the same segment as the marlosdk constant below, but sits under "client", so the
        // two are not interchangeable.
        static constexpr const char* ucenter_account_login = "/usercenter/client/LoginVeskarPavilion";
        static constexpr const char* ucenter_marlosdk_account_login = "usercenter/marlosdk/LoginVeskarPavilion";
        static constexpr const char* ucenter_account_register = "/usercenter/client/RegisterNormal";
        // From here to pcenter_token_verify the first segment is the subject (token, order or
        // sync), with no common prefix.
        static constexpr const char* pcenter_google_token = "token/GoogleAccessToken";
        static constexpr const char* pcenter_create_order = "order/CreateOrder";
        // The lower-case "validate" matters, since URL paths are case-sensitive by standard.
        static constexpr const char* pcenter_order_validate = "order/validate";
        static constexpr const char* pcenter_sync_version = "sync/SyncVersionReview";
        static constexpr const char* pcenter_token_verify = "token/Token";
        static constexpr const char* cloud_put_object = "/user/PutObject";
        static constexpr const char* cloud_get_object = "/user/GetObject";
        static constexpr const char* cloud_delete_object = "/user/DeleteObject";
        static constexpr const char* is_allow_play = "game/IsUserAllowToPlay";
        // Unlike is_allow_play above, which lies under "game", this check lies under "usercenter";
        // the shared "is_" prefix says nothing about the service.
        static constexpr const char* is_phone_bind = "/usercenter/marlosdk/GetLoginTypeByAccount";
        static constexpr const char* translation = "translation/ProxyTrans";
    };
};

} // namespace Quillon::BrennSDK::Native::Server::Svimpl::Net
