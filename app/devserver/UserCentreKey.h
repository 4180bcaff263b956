#pragma once
// The fake user centre's RSA key: the private half decrypts the fields the
// client encrypts (PKCS #1 v1.5, Base64), the public half is handed to the
// client as the Base64 text of its DER public-key record.

#include <memory>
#include <optional>
#include <string>

typedef struct evp_pkey_st EVP_PKEY;

namespace App::DevServer {

class UserCentreKey {
public:
    static constexpr int kGeneratedBits = 1024;

    // A new 1024-bit key.
    static UserCentreKey Generate();
    // A PEM private key; System::FormatException when it is not an RSA key.
    static UserCentreKey FromPem(const std::string& pem);

    // Base64 of the DER public-key record (216 characters for 1024 bits).
    std::string PublicKeyBase64() const;
    std::string PrivateKeyPem() const;
    // The plain text of a Base64 field; nullopt when it does not decrypt.
    std::optional<std::string> Decrypt(const std::string& base64) const;

private:
    explicit UserCentreKey(std::shared_ptr<EVP_PKEY> key) : m_Key(std::move(key)) {}
    std::shared_ptr<EVP_PKEY> m_Key;
};

} // namespace App::DevServer
