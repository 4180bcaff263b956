/*
 * Holds one Ed25519 private key and signs byte ranges with it. The constructor reads the PEM text
 * within a size limit and derives the public key from it, which doubles as the check that the key
 * is usable. Sign then works from the same text held in memory, so the file is not read again, and
 * failures of the crypto calls come out as PackError.
 */
#include "app/pack/ListSigner.h"

#include "app/pack/PackError.h"

#include "foundation/io/BoundedFile.h"
#include "kiln/base/Base64.h"
#include "kiln/base/Ed25519.h"
#include "kiln/base/Exceptions.h"

#include <algorithm>
#include <filesystem>

namespace App::Pack {

ListSigner::ListSigner(const std::string& keyFile) : m_KeyFile(keyFile) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(keyFile, ec))
        throw PackError("sign key file '" + keyFile + "' is not a readable file");
    System::IO::BoundedFile::Result read = System::IO::BoundedFile::Read(keyFile, kMaxKeyFileBytes);
    if (read.fault == System::IO::BoundedFile::Fault::TooLarge)
        throw PackError("sign key file '" + keyFile + "' is too large to be a PEM key");
    if (!read) throw PackError("cannot read the sign key file '" + keyFile + "': " + read.error);
    m_Pem = std::move(read.bytes);
    // A destructor does not run for an object whose constructor throws, so the catch has to wipe
    // m_Pem itself.
    try {
        m_PublicKey = System::Security::Ed25519::PublicKeyOf(m_Pem);
    } catch (const System::Exception&) {
        // Ed25519's message names no key text either; ours says what to make.
        std::fill(m_Pem.begin(), m_Pem.end(), '\0');
        throw PackError("sign key file '" + keyFile +
                        "' holds no unencrypted Ed25519 private key in PEM form "
                        "(make one with: openssl genpkey -algorithm ed25519 -out FILE)");
    }
}

ListSigner::~ListSigner() { std::fill(m_Pem.begin(), m_Pem.end(), '\0'); }

std::vector<uint8_t> ListSigner::Sign(std::span<const uint8_t> list) const {
    try {
        return System::Security::Ed25519::Sign(m_Pem, list);
    } catch (const System::Exception& e) {
        throw PackError("cannot sign files.bin with '" + m_KeyFile + "': " + e.Message());
    }
}

std::string ListSigner::PublicKeyBase64() const { return System::Base64::Encode(m_PublicKey); }

} // namespace App::Pack
