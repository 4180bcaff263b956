/*
 * Builds the pieces of a signed object-store request: the body digest, the date, the text to sign
 * and the Authorization value. The functions keep no state; a caller makes the digest and date
 * first, passes them to StringToSign, and gives that text to Authorization. The same strings have
 * to go out as headers, or the signature won't match the request.
 */
#include "client/web/OssSignature.h"

#include "kiln/base/Base64.h"
#include "kiln/base/DateTimeFormat.h"
#include "kiln/base/Hash.h"

#include <algorithm>

namespace ObjectStorage {

namespace {
// The quoted GMT is literal text and converts nothing, so the formatted time must already be UTC.
constexpr const char* kHttpDatePattern = "ddd, dd MMM yyyy HH:mm:ss 'GMT'";

std::string ToLower(std::string_view text) {
    std::string out(text);
    // Changes ASCII letters only, so the result doesn't depend on the process locale.
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c); });
    return out;
}
} // namespace

std::string OssSignature::HmacSha1Base64(std::string_view data, std::string_view key) {
    return System::Base64::Encode(System::Security::Hash::HmacSha1(key, data));
}

std::string OssSignature::ContentMd5(std::span<const uint8_t> body) {
    return System::Base64::Encode(System::Security::Hash::Md5(body));
}

std::string OssSignature::HttpDate(int64_t unixMillis) {
    return System::FormatDateTime(unixMillis, 0, kHttpDatePattern);
}

std::string OssSignature::StringToSign(std::string_view verb, std::string_view contentMd5, std::string_view contentType,
                                       std::string_view date, const std::map<std::string, std::string>& headers,
                                       std::string_view bucket, std::string_view key) {
    // The map sorts by lower-cased name. Names differing only in case share one entry: "X-Oss-A"
    // is visited before "x-oss-a", so the latter's value stays.
    std::map<std::string, std::string> canonical;
    for (const auto& [name, value] : headers) {
        std::string lower = ToLower(name);
        if (lower.rfind(kHeaderPrefix, 0) == 0) canonical[std::move(lower)] = value;
    }
    std::string text;
    // An empty field still gets its newline, which keeps the later fields in position.
    text.append(verb).append("\n").append(contentMd5).append("\n").append(contentType).append("\n").append(date).append("\n");
    for (const auto& [name, value] : canonical) text.append(name).append(":").append(value).append("\n");
    text.append("/").append(bucket).append("/").append(key);
    return text;
}

std::string OssSignature::Authorization(std::string_view accessKeyId, std::string_view accessKeySecret,
                                        std::string_view stringToSign) {
    return std::string(kScheme) + " " + std::string(accessKeyId) + ":" + HmacSha1Base64(stringToSign, accessKeySecret);
}

} // namespace ObjectStorage
