/*
 * Seals short byte strings under a fixed key and checks what opens them again. The key, the sealed
 * bytes and the associated data must all match; otherwise Open returns an empty optional, so
 * failures are tested through has_value and not through exceptions. One test varies these three
 * inputs one at a time, the other covers empty text and empty associated data.
 */
#include "kiln/base/AesGcm.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using System::Security::AesGcm;

AesGcm::Key KeyOf(uint8_t fill) {
    AesGcm::Key key{};
    key.fill(fill);
    return key;
}

std::vector<uint8_t> Bytes(const std::string& text) { return std::vector<uint8_t>(text.begin(), text.end()); }

TEST(AesGcmTest, SealedTextOpensOnlyWithItsKeyAndAssociatedData) {
    const AesGcm::Key key = KeyOf(7);
    const std::vector<uint8_t> plain = Bytes("token 0123456789");
    const std::vector<uint8_t> sealed = AesGcm::Seal(key, plain, "traefikTokenKey");
    ASSERT_EQ(sealed.size(), plain.size() + AesGcm::Overhead);
    EXPECT_EQ(AesGcm::Open(key, sealed, "traefikTokenKey"), plain);
    // A fresh nonce every time.
    EXPECT_NE(AesGcm::Seal(key, plain, "traefikTokenKey"), sealed);

    std::vector<uint8_t> changed = sealed;
    // Flips the lowest bit of the byte at offset NonceSize, leaving the first NonceSize bytes as
    // sealed.
    changed[AesGcm::NonceSize] ^= 1;
    struct Case {
        const char* what;
        AesGcm::Key key;
        std::vector<uint8_t> sealed;
        std::string aad;
    };
    const Case cases[] = {
        {"another key", KeyOf(8), sealed, "traefikTokenKey"},
        {"another name", key, sealed, "cached-tavren-user-key"},
        {"a changed byte", key, changed, "traefikTokenKey"},
        {"shorter than the overhead", key, std::vector<uint8_t>(sealed.begin(), sealed.begin() + 27), "traefikTokenKey"},
    };
    for (const Case& c : cases) EXPECT_FALSE(AesGcm::Open(c.key, c.sealed, c.aad).has_value()) << c.what;
}

TEST(AesGcmTest, EmptyTextAndEmptyAssociatedDataRoundTrip) {
    const AesGcm::Key key = KeyOf(1);
    const std::vector<uint8_t> sealed = AesGcm::Seal(key, {}, "");
    EXPECT_EQ(sealed.size(), AesGcm::Overhead);
    // The assert ends the test on failure, so the next line does not dereference an empty
    // optional.
    ASSERT_TRUE(AesGcm::Open(key, sealed, "").has_value());
    EXPECT_TRUE(AesGcm::Open(key, sealed, "")->empty());
    EXPECT_FALSE(AesGcm::Open(key, sealed, "x").has_value());
    EXPECT_EQ(AesGcm::RandomBytes(32).size(), 32u);
}

} // namespace
