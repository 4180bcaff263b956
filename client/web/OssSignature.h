#pragma once
// The HMAC-SHA1 header signature of object stores of the OSS kind:
//
//   Authorization: OSS <AccessKeyId>:<Signature>
//   Signature = Base64(HMAC-SHA1(AccessKeySecret, StringToSign))
//   StringToSign = VERB "\n" Content-MD5 "\n" Content-Type "\n" Date "\n"
//                  CanonicalizedOSSHeaders CanonicalizedResource
//
// CanonicalizedOSSHeaders are the "x-oss-" headers, names lower-cased,
// sorted by name, each "name:value\n"; CanonicalizedResource is
// "/<bucket>/<object key>" (the key as it is, not URL-encoded).

#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace ObjectStorage {

class OssSignature {
public:
    static constexpr const char* kScheme = "OSS";
    static constexpr const char* kHeaderPrefix = "x-oss-";
    static constexpr const char* kSecurityTokenHeader = "x-oss-security-token";

    // Base64 of the HMAC-SHA1 of data under key (both taken as UTF-8 bytes).
    static std::string HmacSha1Base64(std::string_view data, std::string_view key);
    // Base64 of the MD5 of the body (the Content-MD5 header).
    static std::string ContentMd5(std::span<const uint8_t> body);
    // RFC 1123 date in GMT ("Sun, 01 Mar 2026 23:30:00 GMT").
    static std::string HttpDate(int64_t unixMillis);

    // Headers: any names; only the "x-oss-" ones (ignoring case) are used.
    static std::string StringToSign(std::string_view verb, std::string_view contentMd5, std::string_view contentType,
                                    std::string_view date, const std::map<std::string, std::string>& headers,
                                    std::string_view bucket, std::string_view key);
    static std::string Authorization(std::string_view accessKeyId, std::string_view accessKeySecret,
                                     std::string_view stringToSign);
};

} // namespace ObjectStorage
