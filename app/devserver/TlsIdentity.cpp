/*
 * Makes a short-lived certificate authority and a loopback server certificate signed by it, stores
 * them as PEM files, and loads such files into an OpenSSL server context. MakeLoopback builds both
 * key pairs and both certificates in memory before it opens a file, and the paths it returns are
 * what ServerContext takes. The authority's private key is not written anywhere, so once
 * MakeLoopback returns nothing more can be signed with it. OpenSSL failures go through Fail, which
 * adds the library's queued reason, while file errors throw directly.
 */
#include "app/devserver/TlsIdentity.h"

#include "kiln/base/Exceptions.h"

#include <openssl/bn.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <cstdio>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace App::DevServer {

namespace {

constexpr long kSecondsPerDay = 24L * 3600L;
// A serial below 2^63 fits in eight bytes with the top bit clear, so its DER form stays positive
// without a padding byte.
constexpr int kSerialBits = 63;

struct KeyDeleter {
    void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
struct CertDeleter {
    void operator()(X509* cert) const { X509_free(cert); }
};
using KeyPtr = std::unique_ptr<EVP_PKEY, KeyDeleter>;
using CertPtr = std::unique_ptr<X509, CertDeleter>;

// Reports the oldest queued error of this thread and drops the rest, so that they don't show up as
// the reason of a later failure.
std::string OpensslReason() {
    const unsigned long code = ERR_get_error();
    if (code == 0) return "unknown reason";
    char text[256];
    ERR_error_string_n(code, text, sizeof(text));
    ERR_clear_error();
    return text;
}

[[noreturn]] void Fail(const std::string& what) {
    throw System::IOException("TlsIdentity: " + what + ": " + OpensslReason());
}

KeyPtr NewKey() {
    KeyPtr key(EVP_PKEY_Q_keygen(nullptr, nullptr, "EC", "P-256"));
    if (!key) Fail("cannot make a key");
    return key;
}

void AddExtension(X509* cert, X509* issuer, int nid, const char* value) {
    X509V3_CTX context;
    X509V3_set_ctx_nodb(&context);
    // The context supplies the keys behind the "hash" and "keyid" values: the first is computed
    // from the certificate's own public key, the second is taken from the issuer.
    X509V3_set_ctx(&context, issuer, cert, nullptr, nullptr, 0);
    X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value);
    if (!extension) Fail("cannot make a certificate extension");
    // The certificate takes a copy, appended at the end (-1), so the extension made here must
    // still be freed.
    X509_add_ext(cert, extension, -1);
    X509_EXTENSION_free(extension);
}

// A null issuer and issuerKey make a self-signed certificate. The steps are ordered: public key
// and subject come before the extensions and the issuer name that read them, and the signature
// comes last.
CertPtr NewCertificate(EVP_PKEY* key, const char* commonName, X509* issuer, EVP_PKEY* issuerKey, bool authority) {
    CertPtr cert(X509_new());
    if (!cert) Fail("cannot make a certificate");
    // The field counts from zero: 2 means X.509 version 3, the version that allows extensions.
    X509_set_version(cert.get(), 2);
    BIGNUM* serial = BN_new();
    BN_rand(serial, kSerialBits, BN_RAND_TOP_ANY, BN_RAND_BOTTOM_ANY);
    BN_to_ASN1_INTEGER(serial, X509_get_serialNumber(cert.get()));
    BN_free(serial);
    // Starting a day back lets a client whose clock is up to a day slow accept the certificate at
    // once.
    X509_gmtime_adj(X509_getm_notBefore(cert.get()), -kSecondsPerDay);
    // 30 days * 86400 = 2592000 seconds from now.
    X509_gmtime_adj(X509_getm_notAfter(cert.get()), TlsIdentity::kValidDays * kSecondsPerDay);
    X509_set_pubkey(cert.get(), key);
    X509_NAME* name = X509_get_subject_name(cert.get());
    X509_NAME_add_entry_by_txt(name, "O", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("Kiln dev server"), -1,
                               -1, 0);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>(commonName), -1, -1, 0);
    X509* signer = issuer ? issuer : cert.get();
    X509_set_issuer_name(cert.get(), X509_get_subject_name(signer));
    if (authority) {
        // pathlen:0 lets this authority sign server certificates but no further authority.
        AddExtension(cert.get(), signer, NID_basic_constraints, "critical,CA:TRUE,pathlen:0");
        AddExtension(cert.get(), signer, NID_key_usage, "critical,keyCertSign,cRLSign");
        AddExtension(cert.get(), signer, NID_subject_key_identifier, "hash");
    } else {
        AddExtension(cert.get(), signer, NID_basic_constraints, "critical,CA:FALSE");
        AddExtension(cert.get(), signer, NID_key_usage, "critical,digitalSignature,keyEncipherment");
        AddExtension(cert.get(), signer, NID_ext_key_usage, "serverAuth");
        // Clients match the host they connect to against these entries, so both the address and
        // the name must be listed.
        AddExtension(cert.get(), signer, NID_subject_alt_name, "IP:127.0.0.1,DNS:localhost");
        // Copies the issuer's subject key identifier, so the authority must already carry its own.
        AddExtension(cert.get(), signer, NID_authority_key_identifier, "keyid");
    }
    // The signature covers all the fields and extensions, so nothing may change after it.
    // X509_sign returns the signature's size, and 0 on failure.
    if (X509_sign(cert.get(), issuerKey ? issuerKey : key, EVP_sha256()) == 0) Fail("cannot sign a certificate");
    return cert;
}

// Opens for writing with the given mode (the mode also applies to a file already there).
FILE* OpenForWriting(const std::filesystem::path& path, mode_t mode) {
    // open applies the mode only to a file it creates, and less the umask; the fchmod below sets
    // it exactly, before any content is written.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, mode);
    if (fd < 0) throw System::IOException("TlsIdentity: cannot write " + path.string() + ": " +
                                          std::error_code(errno, std::generic_category()).message());
    ::fchmod(fd, mode);
    // From here the FILE owns the descriptor and fclose closes it; only when fdopen fails must it
    // be closed by hand.
    FILE* file = ::fdopen(fd, "w");
    if (!file) {
        ::close(fd);
        throw System::IOException("TlsIdentity: cannot write " + path.string());
    }
    return file;
}

void WriteCertificates(const std::filesystem::path& path, std::initializer_list<X509*> certs) {
    FILE* file = OpenForWriting(path, 0644);
    bool ok = true;
    for (X509* cert : certs) ok = ok && PEM_write_X509(file, cert) == 1;
    // Buffered data may reach the disk only in fclose, so its result counts too. It stands first
    // in the condition so that the file is closed even after a failed write.
    ok = std::fclose(file) == 0 && ok;
    if (!ok) throw System::IOException("TlsIdentity: cannot write " + path.string());
}

void WriteKey(const std::filesystem::path& path, EVP_PKEY* key) {
    FILE* file = OpenForWriting(path, 0600);
    // With no cipher and no passphrase the key is stored as plain PEM, so the 0600 mode is what
    // keeps other users from reading it.
    bool ok = PEM_write_PrivateKey(file, key, nullptr, nullptr, 0, nullptr, nullptr) == 1;
    ok = std::fclose(file) == 0 && ok;
    if (!ok) throw System::IOException("TlsIdentity: cannot write " + path.string());
}

} // namespace

TlsFiles TlsIdentity::MakeLoopback(const std::filesystem::path& folder) {
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec) throw System::IOException("TlsIdentity: cannot make " + folder.string() + ": " + ec.message());
    KeyPtr caKey = NewKey();
    CertPtr ca = NewCertificate(caKey.get(), "Kiln dev server CA", nullptr, nullptr, true);
    KeyPtr serverKey = NewKey();
    CertPtr server = NewCertificate(serverKey.get(), "127.0.0.1", ca.get(), caKey.get(), false);

    TlsFiles files{(folder / kCertFileName).string(), (folder / kKeyFileName).string(), (folder / kCaFileName).string()};
    WriteCertificates(files.caFile, {ca.get()});
    // The server's own certificate must come first: the chain loader in ServerContext takes the
    // first one as the certificate and the rest as its chain.
    WriteCertificates(files.certFile, {server.get(), ca.get()});
    WriteKey(files.keyFile, serverKey.get());
    return files;
}

std::shared_ptr<SSL_CTX> TlsIdentity::ServerContext(const TlsFiles& files) {
    std::shared_ptr<SSL_CTX> context(SSL_CTX_new(TLS_server_method()), SSL_CTX_free);
    if (!context) Fail("cannot make a TLS context");
    SSL_CTX_set_min_proto_version(context.get(), TLS1_2_VERSION);
    if (SSL_CTX_use_certificate_chain_file(context.get(), files.certFile.c_str()) != 1)
        Fail("cannot load the certificate " + files.certFile);
    if (SSL_CTX_use_PrivateKey_file(context.get(), files.keyFile.c_str(), SSL_FILETYPE_PEM) != 1)
        Fail("cannot load the key " + files.keyFile);
    if (SSL_CTX_check_private_key(context.get()) != 1) Fail("the key does not match the certificate " + files.certFile);
    // A write may return after part of the data, and a retry may pass the same bytes from a buffer
    // that has moved.
    SSL_CTX_set_mode(context.get(), SSL_MODE_ENABLE_PARTIAL_WRITE | SSL_MODE_ACCEPT_MOVING_WRITE_BUFFER);
    return context;
}

} // namespace App::DevServer
