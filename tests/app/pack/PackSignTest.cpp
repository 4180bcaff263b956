// kiln-pack --sign-key: the detached signature of files.bin.

#include "PackTestSupport.h"

#include "app/pack/ListSigner.h"

#include "kiln/base/Base64.h"
#include "kiln/base/Ed25519.h"

#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>

#include <filesystem>
#include <memory>

using namespace PackTests;
using App::Pack::PackTool;
using System::Security::Ed25519;

namespace {

// A fresh key as "openssl genpkey -algorithm ed25519" writes it (or encrypted).
std::string NewKeyPem(const EVP_CIPHER* cipher = nullptr) {
    std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key(EVP_PKEY_Q_keygen(nullptr, nullptr, "ED25519"),
                                                            EVP_PKEY_free);
    std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new(BIO_s_mem()), BIO_free);
    static char passphrase[] = "pack-test";
    // Without a cipher the key is written as unencrypted PKCS#8. With one, the passphrase is
    // passed with its length, less the terminating zero that sizeof counts.
    PEM_write_bio_PKCS8PrivateKey(bio.get(), key.get(), cipher, cipher ? passphrase : nullptr,
                                  cipher ? static_cast<int>(sizeof(passphrase) - 1) : 0, nullptr, nullptr);
    // The pointer leads into memory the BIO owns, so the text is copied into a string before bio
    // is released on return.
    char* data = nullptr;
    const long size = BIO_get_mem_data(bio.get(), &data);
    return std::string(data, static_cast<size_t>(size));
}

// Adds to the shared pack fixture a minimal content tree and a way to put key text into a file.
class PackSignTest : public PackFixture {
protected:
    // The text parameter lets a test change the content between two builds, so the list of the
    // second differs from that of the first.
    void WriteContent(const std::string& text = "hello") {
        Write("Prefabs/base_settings/UpdatableGameConfig.asset", SettingsJson(""));
        Write("Lua/main/Main.lua", "function Main() end\n");
        Write("Texts/hello.txt", text);
    }
    // Reuses one file name, so each call replaces the key before it and a path returned earlier
    // then refers to the new text.
    std::string KeyFile(const std::string& pem) {
        folder.Write("key.pem", pem);
        return folder.File("key.pem");
    }
};

} // namespace

TEST_F(PackSignTest, SignatureVerifiesOverTheExactListBytesWithThePrintedKey) {
    WriteContent();
    const std::string pem = NewKeyPem();
    ASSERT_EQ(Pack({"--sign-key", KeyFile(pem), "--hot-version", "3"}), PackTool::kExitSuccess) << errors;

    const std::vector<uint8_t> list = ReadOut("files.bin");
    const std::vector<uint8_t> signature = ReadOut(App::Pack::ListSigner::kSignatureFileName);
    ASSERT_EQ(signature.size(), Ed25519::SignatureSize);
    // Derived from the PEM and not taken from the tool's output, so the check of the printed key
    // below is independent.
    const std::vector<uint8_t> publicKey = Ed25519::PublicKeyOf(pem);
    EXPECT_TRUE(Ed25519::Verify(publicKey, list, signature));
    std::vector<uint8_t> tampered = list;
    // Flips a single bit in the last byte; the signature has to cover the list up to its very end.
    tampered.back() ^= 0x01;
    EXPECT_FALSE(Ed25519::Verify(publicKey, tampered, signature));

    // The summary gives the public key in the boot setting's form, never the private key.
    EXPECT_NE(printed.find("files.bin signed into files.bin.sig, public key " + System::Base64::Encode(publicKey)),
              std::string::npos)
        << printed;
    // The word stands in the PEM header line, so finding it in the output would mean that key text
    // was printed.
    EXPECT_EQ(printed.find("PRIVATE"), std::string::npos);
    EXPECT_EQ(errors.find("PRIVATE"), std::string::npos);
}

TEST_F(PackSignTest, AnUnsignedRebuildRemovesTheStaleSignature) {
    WriteContent("first");
    ASSERT_EQ(Pack({"--sign-key", KeyFile(NewKeyPem())}), PackTool::kExitSuccess) << errors;
    ASSERT_TRUE(OutHas("files.bin.sig"));
    WriteContent("second");
    // Builds into the same folder without a key. The signature left there belongs to the first
    // list and would no longer verify against the new one, so it must be removed and the removal
    // reported.
    ASSERT_EQ(Pack(), PackTool::kExitSuccess) << errors;
    EXPECT_FALSE(OutHas("files.bin.sig"));
    EXPECT_NE(errors.find("removed the stale files.bin.sig"), std::string::npos) << errors;
    EXPECT_EQ(printed.find("signed"), std::string::npos);
}

TEST_F(PackSignTest, BadKeyFilesStopTheBuildBeforeAnythingIsWritten) {
    WriteContent();
    const std::string pem = NewKeyPem();
    // X25519 is a private key too, but not one that signs.
    std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> x25519(EVP_PKEY_Q_keygen(nullptr, nullptr, "X25519"),
                                                               EVP_PKEY_free);
    std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new(BIO_s_mem()), BIO_free);
    PEM_write_bio_PrivateKey(bio.get(), x25519.get(), nullptr, nullptr, 0, nullptr, nullptr);
    char* data = nullptr;
    // The length first: the order in which arguments are evaluated differs between compilers.
    const auto length = static_cast<size_t>(BIO_get_mem_data(bio.get(), &data));
    const std::string x25519Pem(data, length);

    // Covers text that is no PEM, a PEM cut in half, an encrypted key, a key of the wrong type and
    // a file one byte over the size limit. The first four share a message, while the size has its
    // own.
    const std::pair<std::string, std::string> cases[] = {
        {"not a key", "holds no unencrypted Ed25519 private key"},
        {pem.substr(0, pem.size() / 2), "holds no unencrypted Ed25519 private key"},
        {NewKeyPem(EVP_aes_256_cbc()), "holds no unencrypted Ed25519 private key"},
        {x25519Pem, "holds no unencrypted Ed25519 private key"},
        {std::string(App::Pack::ListSigner::kMaxKeyFileBytes + 1, 'k'), "is too large"},
    };
    for (const auto& [content, message] : cases) {
        const std::string file = KeyFile(content);
        EXPECT_EQ(Pack({"--sign-key", file}), PackTool::kExitError);
        EXPECT_NE(errors.find("sign key file '" + file + "' " + message), std::string::npos) << errors;
        // PEM text starts with a BEGIN line, so this catches an error message that quotes the
        // file's content.
        EXPECT_EQ(errors.find("BEGIN"), std::string::npos) << "key text in the message: " << errors;
        EXPECT_FALSE(OutHas("files.bin"));
    }
    EXPECT_EQ(Pack({"--sign-key", folder.File("absent.pem")}), PackTool::kExitError);
    EXPECT_NE(errors.find("is not a readable file"), std::string::npos) << errors;
    // The first path does not exist either, yet the error is about the repetition: the command
    // line is refused before a key file is opened.
    EXPECT_EQ(Pack({"--sign-key", folder.File("absent.pem"), "--sign-key", "x"}), PackTool::kExitError);
    EXPECT_NE(errors.find("given twice"), std::string::npos) << errors;
    // After all the failed runs not even the output folder exists, so the key is checked before
    // the build creates anything.
    EXPECT_FALSE(std::filesystem::exists(Out()));
}
