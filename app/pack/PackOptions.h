#pragma once
// PackOptions: what kiln-pack is asked to do, and the parsing of its command
// line. Options take their value as the next argument or after "=":
//
//   kiln-pack --src DIR --out DIR [--app-version V] [--hot-version N] [--cfg-version V]
//             [--lua-encrypt] [--lua-bytecode] [--ab-encrypt] [--previous FILE] [--keys FILE]
//             [--clean] [--quiet] [--help]
//
// --src and --out are required. The hot version is a whole number (the
// client's missing-file check reads the list's first field as one); the
// application version is free text without control characters. An option
// given twice, an unknown option or a stray argument is an error.

#include <optional>
#include <span>
#include <string>

namespace App::Pack {

struct PackOptions {
    static constexpr const char* kDefaultAppVersion = "1.0.0";
    static constexpr const char* kDefaultHotVersion = "0";
    static constexpr const char* kDefaultCfgVersion = "0";

    std::string src;
    std::string out;
    std::string appVersion = kDefaultAppVersion;
    std::string hotVersion = kDefaultHotVersion;
    // The configuration's version: a client whose saved one differs asks
    // for the primary configuration again.
    std::string cfgVersion = kDefaultCfgVersion;
    // Lua chunks and proto files gzipped and scrambled (LuaChunkCodec).
    bool luaEncrypt = false;
    // Lua chunks compiled to LuaJIT bytecode (LuaBytecode); proto files stay text.
    bool luaBytecode = false;
    // Every bundle sealed with the client's bundle key (AppConst::AbSxsd).
    bool abEncrypt = false;
    // The last release's "files.bin": unchanged files keep their version.
    std::optional<std::string> previousList;
    // JSON file with the key material (Code1, CodeBackup, RealKeyDigits)
    // instead of the values compiled into the tool.
    std::optional<std::string> keysFile;
    // PEM Ed25519 private key: "files.bin" gets the detached signature
    // "files.bin.sig" (64 raw bytes over its exact bytes).
    std::optional<std::string> signKeyFile;
    // Removes ".ab" files in the output folder that this build did not write.
    bool clean = false;
    // Only errors and warnings are printed.
    bool quiet = false;
};

struct PackCommandLine {
    struct Result {
        std::optional<PackOptions> options; // set when the line parsed and help was not asked
        bool help = false;
        std::string error; // what is wrong with the line, when neither of the above
    };

    // `args` without the program name.
    static Result Parse(std::span<const std::string> args);
    static std::string Usage();
};

} // namespace App::Pack
