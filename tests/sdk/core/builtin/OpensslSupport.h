#pragma once
// The openssl tool for the crypto tests: keys made at run time in a scratch
// folder, and decryption of what CryptoTool encrypted.

#include "kiln/base/Base64.h"
#include "support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

namespace OpensslSupport {

// Runs "openssl <arguments>" and gives its output; a failing run fails the test.
inline std::string Run(const KilnTests::ScratchFolder& folder, const std::string& arguments) {
    std::string out = folder.File("openssl.out");
    std::string command = "openssl " + arguments + " > " + out + " 2>&1";
    int code = std::system(command.c_str());
    std::string text = KilnTests::ScratchFolder::Read(out);
    if (code != 0) ADD_FAILURE() << command << "\n" << text;
    return text;
}

// "<name>.pem" (private) and "<name>.pub.pem" (public) in the folder.
inline void MakeRsaKey(const KilnTests::ScratchFolder& folder, const std::string& name, int bits) {
    Run(folder, "genpkey -algorithm RSA -pkeyopt rsa_keygen_bits:" + std::to_string(bits) + " -out " +
                    folder.File(name + ".pem"));
    Run(folder, "pkey -in " + folder.File(name + ".pem") + " -pubout -out " + folder.File(name + ".pub.pem"));
}

// The plain text of Base64 cipher text under the private key "<name>.pem".
inline std::string Decrypt(const KilnTests::ScratchFolder& folder, const std::string& name,
                           const std::string& cipherBase64) {
    auto cipher = System::Base64::Decode(cipherBase64);
    EXPECT_TRUE(cipher.has_value());
    if (!cipher) return {};
    std::ofstream(folder.File("cipher.bin"), std::ios::binary)
        .write(reinterpret_cast<const char*>(cipher->data()), static_cast<std::streamsize>(cipher->size()));
    Run(folder, "pkeyutl -decrypt -inkey " + folder.File(name + ".pem") + " -pkeyopt rsa_padding_mode:pkcs1 -in " +
                    folder.File("cipher.bin") + " -out " + folder.File("plain.txt"));
    return KilnTests::ScratchFolder::Read(folder.File("plain.txt"));
}

} // namespace OpensslSupport
