#pragma once
// ListSigner: signs the hot-update list for kiln-pack --sign-key. The key
// file is PEM text of an Ed25519 private key ("openssl genpkey -algorithm
// ed25519"); the signature is the detached "files.bin.sig" beside the list:
// 64 raw bytes over the list's exact bytes (the gzip bytes as served), which
// the client checks with the public key of its boot configuration.
//
// The key is read and checked when the signer is made, so a bad key stops
// the build before anything is written; its text is wiped when the signer
// goes and never appears in a message.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace App::Pack {

class ListSigner {
public:
    static constexpr const char* kSignatureFileName = "files.bin.sig";
    // Larger files are not key files; refusing them keeps a wrong path from
    // reading something huge.
    static constexpr size_t kMaxKeyFileBytes = 64 * 1024;

    // Throws PackError naming the file when it can't be read or holds no
    // unencrypted Ed25519 private key.
    explicit ListSigner(const std::string& keyFile);
    ~ListSigner();
    ListSigner(const ListSigner&) = delete;
    ListSigner& operator=(const ListSigner&) = delete;

    std::vector<uint8_t> Sign(std::span<const uint8_t> list) const;
    // The raw 32-byte public key, and as Base64 (the boot setting's form).
    const std::vector<uint8_t>& PublicKey() const noexcept { return m_PublicKey; }
    std::string PublicKeyBase64() const;

private:
    std::string m_KeyFile;
    std::string m_Pem;
    std::vector<uint8_t> m_PublicKey;
};

} // namespace App::Pack
