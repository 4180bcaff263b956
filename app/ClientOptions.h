#pragma once
// Command line of kiln-client. The option names are a stable interface:
// later options are added, these are never renamed.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace App {

struct ClientOptions {
    std::string bootFile;
    std::string streamingDir;
    std::string dataDir;
    std::optional<int64_t> frames;   // unset: run until Application.Quit
    int fps = 60;                    // 0: as fast as possible
    std::string screenshot;          // empty: none
    std::optional<int64_t> screenshotFrame; // unset: after the last frame
    std::optional<int> screenWidth;  // --screen WxH: the display size
    std::optional<int> screenHeight;
    std::string trustCaFile;         // one more certificate authority trusted for HTTPS (a dev server's)
    bool help = false;
};

// Defaults point inside the source tree, so a fresh build runs as it is.
ClientOptions DefaultClientOptions();

struct ParseResult {
    std::optional<ClientOptions> options;
    std::string error;   // set when options is empty
};

// Parses argv (without the program name). Never throws.
ParseResult ParseClientOptions(const std::vector<std::string>& args);

std::string ClientUsage();

} // namespace App
