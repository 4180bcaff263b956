/*
 * Pins the signing helpers to fixed outputs, from the HMAC and the string to sign up to the
 * finished header values. No server or engine state takes part.
 */
#include "client/web/OssSignature.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

using ObjectStorage::OssSignature;

namespace {

TEST(OssSignatureTest, HmacSha1MatchesKnownVectors) {
    // RFC 2202 case 2 and the common "quick brown fox" vector.
    EXPECT_EQ(OssSignature::HmacSha1Base64("what do ya want for nothing?", "Jefe"), "7/zfauXrL6LSdBbV8YTfnCWafHk=");
    EXPECT_EQ(OssSignature::HmacSha1Base64("The quick brown fox jumps over the lazy dog", "key"),
              "3nybhbi3iqa8ino29wqQcBydtNk=");
    EXPECT_EQ(OssSignature::HmacSha1Base64("", ""), "+9sdGxiqbAgyS31ktx+3Y3BpDh0=");
}

TEST(OssSignatureTest, StringToSignOrdersTheOssHeadersAndEndsWithTheResource) {
    // Names are lowercased before sorting: sorted as given, X-OSS-Meta-Zeta would come before
    // x-oss-meta-alpha, because capitals sort first. Content-Length is left out since it lacks the
    // x-oss- prefix.
    const std::map<std::string, std::string> headers = {
        {"X-OSS-Meta-Zeta", "z"}, {"x-oss-security-token", "tok"}, {"Content-Length", "3"}, {"x-oss-meta-alpha", "a"}};
    const std::string text = OssSignature::StringToSign("PUT", "md5==", "text/plain", "Sun, 01 Mar 2026 23:30:00 GMT",
                                                        headers, "bucket", "dir/a b.txt");
    EXPECT_EQ(text, "PUT\nmd5==\ntext/plain\nSun, 01 Mar 2026 23:30:00 GMT\n"
                    "x-oss-meta-alpha:a\nx-oss-meta-zeta:z\nx-oss-security-token:tok\n/bucket/dir/a b.txt");
    // Same key and text as the fox vector above, so the part after the colon must be that digest.
    EXPECT_EQ(OssSignature::Authorization("AKID", "key", "The quick brown fox jumps over the lazy dog"),
              "OSS AKID:3nybhbi3iqa8ino29wqQcBydtNk=");
}

TEST(OssSignatureTest, DateAndContentMd5HaveTheHeaderForms) {
    EXPECT_EQ(OssSignature::HttpDate(1772407800000), "Sun, 01 Mar 2026 23:30:00 GMT");
    const std::string body = "hello";
    // Base64 of the 16 raw digest bytes, hence 24 characters, not Base64 of the hex text.
    EXPECT_EQ(OssSignature::ContentMd5({reinterpret_cast<const uint8_t*>(body.data()), body.size()}),
              "XUFAKrxLKna5cZ2REBfFkg==");
}

} // namespace
