#pragma once
// TLS for the dev servers: the files of a server identity, a loopback
// identity made on the spot (a certificate authority and a certificate for
// 127.0.0.1 and localhost signed by it), and the OpenSSL server context
// built from the files. Clients trust the CA file (kiln-client --trust-ca).

#include <filesystem>
#include <memory>
#include <string>

typedef struct ssl_ctx_st SSL_CTX;

namespace App::DevServer {

struct TlsFiles {
    std::string certFile; // the server certificate (PEM), its chain after it
    std::string keyFile;  // its private key (PEM)
    std::string caFile;   // the authority clients trust (PEM); may be the certificate itself
};

class TlsIdentity {
public:
    static constexpr const char* kCaFileName = "devserver-ca.pem";
    static constexpr const char* kCertFileName = "devserver-cert.pem";
    static constexpr const char* kKeyFileName = "devserver-key.pem";
    static constexpr int kValidDays = 30;

    // Writes a new CA and a 127.0.0.1 certificate into `folder` (made when
    // missing; the key file is readable by the owner only). Throws
    // System::IOException when a file cannot be written.
    static TlsFiles MakeLoopback(const std::filesystem::path& folder);

    // A TLS 1.2+ server context of the files. Throws System::IOException
    // naming the file that does not load.
    static std::shared_ptr<SSL_CTX> ServerContext(const TlsFiles& files);
};

} // namespace App::DevServer
