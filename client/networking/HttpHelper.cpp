// HttpHelper: URL helpers, first-use set-up and the kept components.

#include "client/networking/HttpHelper.h"

#include "client/networking/AbsoluteUrl.h"
#include "client/report/ReportManager.h"
#include "foundation/manager/ManagerBuilder.h"
#include "foundation/seams/CatchLog.h"

#include "kiln/base/Exceptions.h"
#include "kiln/base/Format.h"
#include "kiln/base/StringUtil.h"
#include "kiln/base/net/HostName.h"
#include "kiln/base/net/HttpClient.h"

#include <exception>

namespace Networking {

namespace {

// Guards EnsureSetUp so that the connection limit is applied once; ResetForTests clears it and the
// next request applies the limit again. There is no lock, which holds only because the callers
// stay on the main thread.
bool s_SetUp = false;
KilnEngine::Ref<Manager::ReportManager> s_ReportMgr;

// One number of a dotted address: 0-255 in one to three digits; three
// digits must start with 0 or 1 below 200.
bool IsOctet(std::string_view part) {
    // The empty case rejects doubled, leading and trailing dots; the length limit makes the fixed
    // indexes below valid.
    if (part.empty() || part.size() > 3) return false;
    for (char c : part) {
        if (c < '0' || c > '9') return false;
    }
    if (part.size() < 3) return true;
    if (part[0] == '0' || part[0] == '1') return true;
    if (part[0] != '2') return false;
    // Here the number has three digits and starts with 2: 249 passes on this line, 255 on the
    // next, while 256 and 260 fail there.
    if (part[1] >= '0' && part[1] <= '4') return true;
    return part[1] == '5' && part[2] <= '5';
}

} // namespace

void HttpHelper::EnsureSetUp() {
    if (s_SetUp) return;
    s_SetUp = true;
    System::Net::HttpClient::SetConnectionLimitPerHost(kConnectionLimitPerHost);
}

bool HttpHelper::TryGetHost(const std::string& url, std::string& host, std::string& err) {
    try {
        host = AbsoluteUrl::Parse(url).host;
        err.clear();
        return true;
    } catch (...) {
        // A failed parse leaves no earlier host behind; HostOf depends on this, as it ignores the
        // return value and hands back the string as it stands.
        host.clear();
        err = System::Format(kTryGetHostError, url, System::DescribeException(std::current_exception()));
        Foundation::Seams::CatchLog::DoCatchLog(err);
        return false;
    }
}

bool HttpHelper::IsIpV4(std::string_view addr) {
    int parts = 0;
    size_t start = 0;
    while (true) {
        const size_t dot = addr.find('.', start);
        const std::string_view part = addr.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start);
        if (!IsOctet(part)) return false;
        ++parts;
        if (dot == std::string_view::npos) break;
        // A dot after the fourth number means a fifth part follows, so "1.2.3.4.5" stops here. Too
        // few parts, as in "1.2.3", leave the loop at the break and fail the count below.
        if (parts == 4) return false;
        start = dot + 1;
    }
    return parts == 4;
}

std::string HttpHelper::GetRequestUrl(const std::string& url, const std::string& host, const std::string& ip) {
    if (host.empty() || ip.empty()) return url;
    return System::StringUtil::Replace(url, host, System::Net::HostName::Bracketed(ip));
}

KilnEngine::Ref<Manager::ReportManager> HttpHelper::ReportMgr() {
    if (!s_ReportMgr) s_ReportMgr = ManagerBuilder::Get<Manager::ReportManager>();
    return s_ReportMgr;
}

void HttpHelper::ThrowNotSupportedByIp(const char* operation, const std::string& url) {
    throw System::NotImplementedException(System::Format(kNotSupportedByIp, operation, url));
}

void HttpHelper::ResetForTests() {
    s_SetUp = false;
    s_ReportMgr = nullptr;
    // These two kept objects are out of reach here, so each is dropped through its own function.
    ForgetKwrMgr();
    ForgetHttpDnsService();
}

} // namespace Networking
