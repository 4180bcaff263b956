#pragma once
// RSA public-key encryption for the secrets the user centre receives, and
// MD5 for its password hashes.
//
// The public key is the Base64 text of a DER public-key record
// (SubjectPublicKeyInfo), with or without its PEM armour lines and line
// breaks. The whole record is parsed (nothing may follow it) and only RSA
// keys of 1024 or 2048 bits are accepted; anything else fails.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Quillon::BrennSDK::Entities::SVImpl::Tools {

// Big-endian unsigned integers, without leading zero bytes.
struct RSAParameters {
    std::vector<uint8_t> Modulus;
    std::vector<uint8_t> Exponent;
};

class CryptoTool {
public:
    // RSA with PKCS #1 v1.5 padding over the UTF-8 bytes of the text, as
    // Base64. Never throws: any failure (no key or text, a key that does not
    // parse or is of another kind or size, a text longer than the key takes)
    // prints "RSA加密失败" and the reason to the standard output and gives "".
    // The text itself is never written anywhere.
    static std::string EncryptWithPublicKey(const std::optional<std::string>& publicKey,
                                            const std::optional<std::string>& textToEncrypt);

    // Throws System::FormatException (not Base64, not a public-key record,
    // bytes after it) or System::NotSupportedException (not RSA, another size).
    static RSAParameters ConvertFromPemPublicKey(std::string_view key);

    // 32 lowercase hexadecimal digits of the MD5 of the UTF-8 bytes; a null
    // input is System::ArgumentNullException.
    static std::string GetMd5Hash(const std::optional<std::string>& input);
};

} // namespace Quillon::BrennSDK::Entities::SVImpl::Tools
