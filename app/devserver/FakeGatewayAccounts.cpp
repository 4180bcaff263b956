// The fake user centre's account paths: what an account service of the
// client asks beyond the sign-ins of FakeGateway.cpp. Addresses arrive
// RSA-encrypted and passwords as their MD5; captchas are issued per address
// in clear and the last one issued is the one that checks.

#include "app/devserver/FakeGateway.h"

#include "kiln/base/Hash.h"

#include <algorithm>

namespace App::DevServer {

namespace {

using Json = nlohmann::ordered_json;

// A new path needs its constant here, an entry in TokenPaths() or in the extra list of
// AccountPaths(), and a branch in AccountCentre. The choice of list decides whether the token is
// looked up before the branch runs.
constexpr const char* kGetUserInfo = "/usercenter/marlosdk/GetUserInfo";
constexpr const char* kBindMail = "/usercenter/marlosdk/BindMailAndType";
constexpr const char* kBindMailWithPassword = "/usercenter/marlosdk/BindMailAndTypeAndPsw";
constexpr const char* kBindPhone = "/usercenter/marlosdk/BindPhone";
constexpr const char* kCancel = "/usercenter/marlosdk/GameCancellationUser";
constexpr const char* kCancelChecked = "/usercenter/marlosdk/GameCancellationChineseUser";
constexpr const char* kRevoke = "/usercenter/marlosdk/GameCancelCancellationUser";
constexpr const char* kIdentityCheck = "/usercenter/client/CheckUserInfoIdentity";
constexpr const char* kCheckPhoneCaptchaByToken = "/usercenter/marlosdk/CheckPhoneCaptchaByToken";
constexpr const char* kCheckMailCaptchaByToken = "/usercenter/marlosdk/CheckMailCaptchaByToken";
constexpr const char* kTokenPhoneCaptcha = "/usercenter/client/GenerateTokenCaptcha";
constexpr const char* kTokenMailCaptcha = "/usercenter/client/GenerateTokenMailInfoCaptcha";
constexpr const char* kCheckOldPhone = "/usercenter/marlosdk/CheckOldPhoneCaptcha";
constexpr const char* kCheckOldMail = "/usercenter/marlosdk/CheckOldMailCaptcha";
constexpr const char* kChangePhone = "/usercenter/marlosdk/ChangeBindPhone";
constexpr const char* kChangeMail = "/usercenter/marlosdk/ChangeBindEmailAndType";
constexpr const char* kPasswordByToken = "/usercenter/marlosdk/ResetPasswordByToken";
constexpr const char* kPasswordByCaptcha = "/usercenter/marlosdk/ChangePassword";
constexpr const char* kPasswordForgotPhone = "/usercenter/marlosdk/ResetPassword";
constexpr const char* kPasswordByMail = "/usercenter/marlosdk/ResetPasswordByEmailAndType";
constexpr const char* kSocialBind = "/usercenter/client/SocialBind";
constexpr const char* kRefreshUserToken = "/usercenter/client/RefreshUserToken";
constexpr const char* kMailLogin = "/usercenter/marlosdk/LoginVeskarPavilionByMail";
constexpr const char* kMailRegister = "/usercenter/marlosdk/RegisterEmail";
constexpr const char* kPhoneLogin = "/usercenter/marlosdk/LoginPhone";
constexpr const char* kPhonePasswordLogin = "/usercenter/marlosdk/LoginVeskarPavilion";
constexpr const char* kPhoneCaptcha = "/usercenter/client/GeneratePhoneCaptcha";
constexpr const char* kMailCaptcha = "/usercenter/client/GenerateEmailCaptcha";
constexpr const char* kLoginType = "/usercenter/marlosdk/GetLoginTypeByAccount";
constexpr const char* kMailBound = "/usercenter/marlosdk/CheckMailBinded";
constexpr const char* kCheckPhoneCaptcha = "/usercenter/marlosdk/CheckPhoneCaptcha";
constexpr const char* kCheckMailCaptcha = "/usercenter/marlosdk/CheckMailCaptcha";

// Paths whose body starts with the account's "tavren_token".
const std::vector<std::string>& TokenPaths() {
    // Being listed here makes AccountCentre resolve the token first and refuse with kCodeBadToken,
    // so the branches of these paths can rely on a signed-in account. A path that must answer
    // without a token, or with its own token rule, belongs in AccountPaths() instead.
    static const std::vector<std::string> s_Paths = {
        kGetUserInfo,    kBindMail,         kBindMailWithPassword, kBindPhone,        kCancel,
        kCancelChecked,  kIdentityCheck,    kCheckPhoneCaptchaByToken, kCheckMailCaptchaByToken,
        kTokenPhoneCaptcha, kTokenMailCaptcha, kCheckOldPhone,     kCheckOldMail,     kChangePhone,
        kChangeMail,     kPasswordByToken,  kPasswordByCaptcha,    kSocialBind,
    };
    return s_Paths;
}

// An absent member, one that is not a string and an empty string all come back as "", so callers
// need a single test for a missing value.
std::string Text(const Json& body, const char* member) {
    auto found = body.find(member);
    return found != body.end() && found->is_string() ? found->get<std::string>() : std::string();
}

// Accepts 32 hexadecimal digits in lower case. Upper-case digits are refused, which matters
// because stored passwords are compared as plain text and "AB" would not equal "ab". This checks
// the form, not what was hashed.
bool IsMd5(const std::string& text) {
    return text.size() == System::Security::Hash::Md5Size * 2 &&
           std::all_of(text.begin(), text.end(), [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

} // namespace

// Starts from a copy of TokenPaths() and appends the paths that do their own checks, so a token
// path is written down once. The list is built on the first call and shared by reference
// afterwards.
const std::vector<std::string>& FakeGateway::AccountPaths() {
    static const std::vector<std::string> s_Paths = [] {
        std::vector<std::string> paths = TokenPaths();
        for (const char* path : {kRefreshUserToken, kMailLogin, kMailRegister, kPhoneLogin, kPhonePasswordLogin, kPhoneCaptcha,
                                 kMailCaptcha, kLoginType, kMailBound, kCheckPhoneCaptcha, kCheckMailCaptcha, kPasswordForgotPhone,
                                 kPasswordByMail, kRevoke})
            paths.emplace_back(path);
        return paths;
    }();
    return s_Paths;
}

// Scans the accounts for the current token, so a token replaced by a rotation stops matching at
// once. The empty token is turned away first, or it would match an account whose token is unset.
// The pointer leads into m_Accounts and stays good until that entry is erased; the caller must
// hold the lock while using it.
FakeGateway::Account* FakeGateway::AccountByToken(const std::string& token) {
    if (token.empty()) return nullptr;
    for (auto& [uid, account] : m_Accounts) {
        if (account.tavrenToken == token) return &account;
    }
    return nullptr;
}

// The member pointer lets one scan serve both e-mail and phone, as in AccountBy(&Account::phone,
// "123"). An account with nothing bound holds "" in that field, hence the early return for an
// empty value. If several accounts share a value, the first in the map's key order is returned.
FakeGateway::Account* FakeGateway::AccountBy(std::string Account::*field, const std::string& value) {
    if (value.empty()) return nullptr;
    for (auto& [uid, account] : m_Accounts) {
        if (account.*field == value) return &account;
    }
    return nullptr;
}

std::string FakeGateway::IssueCaptcha(const std::string& target) {
    // The remainder lies in 0 to 899999, so the result has six digits without a leading zero:
    // m_NextId 1 gives 107919, 2 gives 115838, and 114 wraps round to 102766. As 7919 shares no
    // factor with 900000, successive ids do not repeat a captcha until 900000 ids have passed.
    const std::string captcha = std::to_string(100000 + (m_NextId++ * 7919) % 900000);
    // Assignment replaces an earlier captcha for the same address, which is how the older one
    // stops checking.
    m_Captchas[target] = captcha;
    return captcha;
}

// A match does not use the captcha up, so a client can check it on one path and send the same one
// again with the sign-in or password change that follows. The empty target fails, which makes the
// token paths refuse when the account has no such address bound.
bool FakeGateway::CaptchaMatches(const std::string& target, const std::string& captcha) const {
    auto found = m_Captchas.find(target);
    return !target.empty() && found != m_Captchas.end() && found->second == captcha;
}

// A missing member reaches Decrypt as an empty text. Callers must test the result before using it,
// and they answer kCodeBadField when it holds nothing.
std::optional<std::string> FakeGateway::Clear(const Json& body, const char* member) const {
    return m_Key.Decrypt(Text(body, member));
}

FakeGateway::Answer FakeGateway::SignInAnswer(Account& account) {
    // The refusal still carries the account token, because kRevoke finds the account by it;
    // without it a client that has just signed in could not call off the deletion.
    if (account.pendingDeletion) return Envelope(kCodePendingDeletion, "the account is pending deletion", {{"tavren_token", account.tavrenToken}});
    return Tokens(account);
}

std::optional<FakeGateway::Answer> FakeGateway::AccountCentre(const std::string& path, const Json& body) {
    // The token is checked ahead of the other fields, so a request with both a bad token and a bad
    // captcha gets kCodeBadToken. signedIn stays null for paths outside TokenPaths().
    const bool tokenPath = std::find(TokenPaths().begin(), TokenPaths().end(), path) != TokenPaths().end();
    Account* signedIn = nullptr;
    if (tokenPath) {
        signedIn = AccountByToken(Text(body, "tavren_token"));
        if (!signedIn) return Envelope(kCodeBadToken, "the account token is not valid");
    }
    const std::string password = Text(body, "password");
    // The result is inverted from what one may expect: an empty optional means the password was
    // stored, while a filled one is the refusal to return. A malformed MD5 leaves the old password
    // in place.
    const auto newPassword = [&](Account& account) -> std::optional<Answer> {
        if (!IsMd5(password)) return Envelope(kCodeBadRequest, "the password's MD5 is needed");
        account.passwordMd5 = password;
        return std::nullopt;
    };
    // Both tokens change together, so the ones the client holds stop working and it must take the
    // new pair from this answer.
    const auto rotated = [&](Account& account) {
        account.tavrenToken = NewToken();
        account.refreshToken = NewToken();
        return Tokens(account);
    };

    if (path == kMailRegister || path == kMailLogin) {
        const auto email = Clear(body, path == kMailLogin ? "mail" : "email");
        if (!email) return Envelope(kCodeBadField, "the e-mail does not decrypt");
        Account* known = AccountBy(&Account::email, *email);
        if (path == kMailLogin) {
            if (!known || known->passwordMd5 != password) return Envelope(kCodeBadPassword, "wrong e-mail or password");
            return SignInAnswer(*known);
        }
        // This comes before the captcha check, so a registered e-mail is reported as such whatever
        // captcha is sent.
        if (known) return Envelope(kCodeAccountExists, "the e-mail is registered");
        if (!CaptchaMatches(*email, Text(body, "captcha"))) return Envelope(kCodeBadCaptcha, "wrong captcha");
        Account fresh = NewAccount("");
        // `fresh` is a copy that serves to tell the uid. Changes have to go through this reference
        // to the map's entry, or they would be lost when the copy goes.
        Account& account = m_Accounts[fresh.uid];
        account.email = *email;
        if (auto refused = newPassword(account)) return refused;
        return Tokens(account);
    }
    if (path == kPhoneLogin || path == kPhonePasswordLogin) {
        const auto phone = Clear(body, "phone");
        if (!phone) return Envelope(kCodeBadField, "the phone does not decrypt");
        Account* known = AccountBy(&Account::phone, *phone);
        if (path == kPhonePasswordLogin) {
            if (!known || known->passwordMd5 != password) return Envelope(kCodeBadPassword, "wrong phone or password");
            return SignInAnswer(*known);
        }
        // Checked before the account is made, so a wrong captcha leaves no new account behind.
        if (!CaptchaMatches(*phone, Text(body, "captcha"))) return Envelope(kCodeBadCaptcha, "wrong captcha");
        // A captcha sign-in doubles as registration: an unknown phone gets an account without a
        // password. kPhonePasswordLogin refuses an unknown phone instead.
        if (!known) {
            Account fresh = NewAccount("");
            known = &m_Accounts[fresh.uid];
            known->phone = *phone;
        }
        return SignInAnswer(*known);
    }
    if (path == kPhoneCaptcha || path == kMailCaptcha) {
        const auto source = Clear(body, "source");
        if (!source) return Envelope(kCodeBadField, "the address does not decrypt");
        // The answer does not contain the captcha; a test reads it from the state.
        IssueCaptcha(*source);
        return Envelope(0, "success");
    }
    if (path == kCheckPhoneCaptcha || path == kCheckMailCaptcha) {
        const auto address = Clear(body, path == kCheckPhoneCaptcha ? "phone" : "email");
        if (!address) return Envelope(kCodeBadField, "the address does not decrypt");
        if (!CaptchaMatches(*address, Text(body, "captcha"))) return Envelope(kCodeBadCaptcha, "wrong captcha");
        return Envelope(0, "success");
    }
    if (path == kLoginType) {
        const auto phone = Clear(body, "account");
        if (!phone) return Envelope(kCodeBadField, "the phone does not decrypt");
        Account* known = AccountBy(&Account::phone, *phone);
        // An unknown phone is no error here: the answer is a success with an empty uid and
        // password_set false.
        return Envelope(0, "success", {{"phone_user_info", {{"uid", known ? known->uid : ""}, {"password_set", known && !known->passwordMd5.empty()}}}});
    }
    if (path == kMailBound) {
        const auto email = Clear(body, "email");
        if (!email) return Envelope(kCodeBadField, "the e-mail does not decrypt");
        return Envelope(0, "success", {{"registered", AccountBy(&Account::email, *email) != nullptr}});
    }
    if (path == kPasswordForgotPhone || path == kPasswordByMail) {
        const bool byPhone = path == kPasswordForgotPhone;
        const auto address = Clear(body, byPhone ? "phone" : "email");
        if (!address) return Envelope(kCodeBadField, "the address does not decrypt");
        Account* known = AccountBy(byPhone ? &Account::phone : &Account::email, *address);
        // The token is optional when resetting by mail, but if sent it must belong to the account
        // that has the e-mail. When neither the token nor the e-mail is known, both sides are null
        // and compare equal, so the request goes on to the kCodeNotFound answer below.
        if (!byPhone && !Text(body, "tavren_token").empty() && AccountByToken(Text(body, "tavren_token")) != known)
            return Envelope(kCodeBadToken, "the e-mail is not this account's");
        if (!known) return Envelope(kCodeNotFound, "no account has this address");
        if (!CaptchaMatches(*address, Text(body, "captcha"))) return Envelope(kCodeBadCaptcha, "wrong captcha");
        // The tokens are left as they are, unlike the password changes of a signed-in account
        // further down, which rotate them.
        if (auto refused = newPassword(*known)) return refused;
        return Envelope(0, "success");
    }
    if (path == kRevoke) {
        Account* known = AccountByToken(Text(body, "tavren_token"));
        // The token is looked up here because kRevoke is not in TokenPaths(). An unknown token and
        // an account that is not pending get the same refusal.
        if (!known || !known->pendingDeletion) return Envelope(kCodeBadToken, "no pending deletion for this token");
        known->pendingDeletion = false;
        return rotated(*known);
    }
    if (path == kRefreshUserToken) {
        const std::string refresh = Text(body, "refresh_token");
        for (auto& [key, game] : m_GameUsers) {
            // Skipping on an empty refresh token keeps a request without one from matching a game
            // user whose own is unset. Only user_token is renewed below, so the same refresh token
            // can be used again.
            if (refresh.empty() || game.refreshToken != refresh) continue;
            game.userToken = NewToken();
            return Envelope(0, "success", {{"user_token", game.userToken}});
        }
        return Envelope(kCodeBadToken, "the game refresh token is not valid");
    }
    // Null here means the path is neither handled above nor a token path, and the empty result
    // tells the caller that it belongs to someone else.
    if (!signedIn) return std::nullopt;
    Account& account = *signedIn;

    if (path == kGetUserInfo) {
        return Envelope(0, "success",
                        {{"social_type_list", Json(account.socialTypes).dump()},
                         {"email", account.email},
                         {"phone", account.phone},
                         {"password_set", !account.passwordMd5.empty()},
                         {"registry_type", 1},
                         {"mail_info_list", account.email.empty() ? Json::array() : Json::array({{{"mail", account.email}, {"mail_type", 1}}})}});
    }
    if (path == kBindMail || path == kBindMailWithPassword) {
        const auto email = Clear(body, "email");
        if (!email) return Envelope(kCodeBadField, "the e-mail does not decrypt");
        if (!CaptchaMatches(*email, Text(body, "captcha"))) return Envelope(kCodeBadCaptcha, "wrong captcha");
        account.email = *email;
        // With kBindMail the client keeps its tokens; the other path replaces them.
        return path == kBindMail ? Envelope(0, "success") : rotated(account);
    }
    if (path == kBindPhone) {
        const auto phone = Clear(body, "phone");
        if (!phone) return Envelope(kCodeBadField, "the phone does not decrypt");
        if (!CaptchaMatches(*phone, Text(body, "captcha"))) return Envelope(kCodeBadCaptcha, "wrong captcha");
        account.phone = *phone;
        return Envelope(0, "success");
    }
    if (path == kCancel || path == kCancelChecked) {
        if (path == kCancelChecked && !IsMd5(Text(body, "id_card_hash"))) return Envelope(kCodeBadRequest, "id_card_hash is needed");
        // The account and its token stay in place, which lets kRevoke undo this. Later sign-ins
        // that go through SignInAnswer get kCodePendingDeletion.
        account.pendingDeletion = true;
        return Envelope(0, "success", {{"is_exist", true}});
    }
    // The hash is compared with nothing: is_exist is true for a text in MD5 form and false
    // otherwise, so a test picks the outcome by what it sends.
    if (path == kIdentityCheck) return Envelope(0, "success", {{"is_exist", IsMd5(Text(body, "id_card_hash"))}});
    if (path == kTokenPhoneCaptcha || path == kTokenMailCaptcha) {
        // The address comes from the account, not from the request, and is already in clear. A
        // captcha issued here also serves as the old-address captcha of kChangePhone and
        // kChangeMail.
        const std::string& target = path == kTokenPhoneCaptcha ? account.phone : account.email;
        if (target.empty()) return Envelope(kCodeNotFound, "nothing is bound to send the captcha to");
        IssueCaptcha(target);
        return Envelope(0, "success");
    }
    if (path == kCheckPhoneCaptchaByToken || path == kCheckOldPhone || path == kPasswordByCaptcha) {
        if (!CaptchaMatches(account.phone, Text(body, "captcha"))) return Envelope(kCodeBadCaptcha, "wrong captcha");
        // Three paths share the captcha check on the bound phone, and the two that merely check it
        // end here. Only kPasswordByCaptcha goes on to store the password and rotate the tokens.
        if (path != kPasswordByCaptcha) return Envelope(0, "success");
        if (auto refused = newPassword(account)) return refused;
        return rotated(account);
    }
    if (path == kCheckMailCaptchaByToken || path == kCheckOldMail) {
        if (!CaptchaMatches(account.email, Text(body, "captcha"))) return Envelope(kCodeBadCaptcha, "wrong captcha");
        return Envelope(0, "success");
    }
    if (path == kChangePhone || path == kChangeMail) {
        const bool phone = path == kChangePhone;
        const auto fresh = Clear(body, phone ? "new_phone" : "email");
        if (!fresh) return Envelope(kCodeBadField, "the address does not decrypt");
        std::string& bound = phone ? account.phone : account.email;
        // Both addresses must be proven, each with its own captcha, before anything is changed.
        // With nothing bound the second check fails on the empty address, so a first address has
        // to come through the bind paths.
        if (!CaptchaMatches(*fresh, Text(body, phone ? "new_phone_captcha" : "captcha")) ||
            !CaptchaMatches(bound, Text(body, phone ? "old_phone_captcha" : "old_email_captcha")))
            return Envelope(kCodeBadCaptcha, "wrong captcha");
        bound = *fresh;
        return Envelope(0, "success");
    }
    if (path == kPasswordByToken) {
        if (auto refused = newPassword(account)) return refused;
        return rotated(account);
    }
    if (path == kSocialBind) {
        const std::string type = Text(body, "login_type_id");
        if (type.empty() || Text(body, "social_uid").empty()) return Envelope(kCodeBadRequest, "social_uid and login_type_id are needed");
        // The type is listed once however often it is bound, since kGetUserInfo reports this list.
        if (std::find(account.socialTypes.begin(), account.socialTypes.end(), type) == account.socialTypes.end())
            account.socialTypes.push_back(type);
        // The key joins type and social uid, so "a" and "42" give "a/42". Binding a pair that is
        // already known points it to this account.
        m_SocialAccounts[type + "/" + Text(body, "social_uid")] = account.uid;
        return Envelope(0, "success");
    }
    // Reached when a path stands in TokenPaths() but has no branch above.
    return std::nullopt;
}

} // namespace App::DevServer
