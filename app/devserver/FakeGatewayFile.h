#pragma once
// The file kiln-devserver --gateway reads: the fake gateway's settings as a
// JSON object, every member optional:
//
//   {"bearer_token": "dev-bearer", "log_gateway_key": "0123...ABCDEF",
//    "private_key_file": "ucenter.pem", "listeners": 2,
//    "tls_dir": "tls", "cert_file": "...", "key_file": "...", "ca_file": "...",
//    "scripts": [{"path": "/ping", "listener": 0, "status": 500}]}
//
// Relative file names are read against the file's folder. Without cert_file
// and key_file a CA and a 127.0.0.1 certificate are made at start into
// tls_dir (default: the file's folder); without private_key_file a new RSA
// key is made.

#include "app/devserver/FakeGateway.h"
#include "app/devserver/TlsIdentity.h"

#include <filesystem>

namespace App::DevServer {

struct FakeGatewayFile {
    static constexpr int kMaxListeners = 8;

    FakeGatewaySettings gateway;
    TlsFiles tls;
    int listeners = 1;

    // System::IOException (unreadable) or System::FormatException naming the
    // member that does not read; the certificates are made here when asked.
    static FakeGatewayFile Read(const std::filesystem::path& file);
};

} // namespace App::DevServer
