/*
 * Turns the command line into a ClientOptions, or into one message about the first thing found
 * wrong with it. Parsing starts from the defaults and overwrites them option by option, so a
 * repeated option keeps its last value. Only the text is checked here; whether the files and
 * folders exist is left to the caller. The usage text takes its paths from the same defaults, but
 * its frame rate and display size are typed in and have to be kept in step by hand.
 */
#include "app/ClientOptions.h"

#include <charconv>

#ifndef KILN_SOURCE_DIR
#define KILN_SOURCE_DIR "."
#endif

namespace App {

namespace {
constexpr int kMaxFps = 1000;
// As large as a texture may be.
constexpr int64_t kMaxScreenSide = 16384;

// Reads a whole number that must fill the entire text and lie from min to max. "12" gives 12;
// "12a", "+12", " 12" and an empty text give nothing, and so does a number too large for 64 bits.
std::optional<int64_t> ParseCount(const std::string& text, int64_t min, int64_t max) {
    int64_t value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size() || value < min || value > max) return std::nullopt;
    return value;
}
} // namespace

ClientOptions DefaultClientOptions() {
    ClientOptions o;
    o.bootFile = std::string(KILN_SOURCE_DIR) + "/content/boot/boot.json";
    o.streamingDir = std::string(KILN_SOURCE_DIR) + "/content/streaming";
    o.dataDir = std::string(KILN_SOURCE_DIR) + "/run/data";
    return o;
}

ParseResult ParseClientOptions(const std::vector<std::string>& args) {
    ClientOptions o = DefaultClientOptions();
    auto fail = [](std::string message) { return ParseResult{std::nullopt, std::move(message)}; };
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "--help" || arg == "-h") {
            // Noted but not acted on: parsing goes on, so "--help --bogus" is still an error.
            o.help = true;
            continue;
        }
        // An option with a value must be listed here and have a branch below. The last branch
        // takes what is left as --fps, so a name added only here would set the frame rate.
        bool takesValue = arg == "--boot" || arg == "--streaming" || arg == "--data" || arg == "--frames" ||
                          arg == "--fps" || arg == "--screenshot" || arg == "--screenshot-frame" || arg == "--screen" ||
                          arg == "--trust-ca";
        if (!takesValue) return fail("unknown option '" + arg + "'");
        if (i + 1 >= args.size()) return fail("option " + arg + " needs a value");
        // Takes the next argument whatever it looks like: "--boot --help" names a boot file called
        // --help.
        const std::string& value = args[++i];
        // An empty string means "not given" in screenshot and trustCaFile, so an empty value could
        // not be told from a missing option.
        if (value.empty()) return fail("option " + arg + " needs a non-empty value");
        if (arg == "--boot") {
            o.bootFile = value;
        } else if (arg == "--streaming") {
            o.streamingDir = value;
        } else if (arg == "--data") {
            o.dataDir = value;
        } else if (arg == "--screenshot") {
            o.screenshot = value;
        } else if (arg == "--screenshot-frame") {
            auto n = ParseCount(value, 1, INT64_MAX);
            if (!n) return fail("--screenshot-frame needs a whole number of at least 1, got '" + value + "'");
            o.screenshotFrame = *n;
        } else if (arg == "--screen") {
            // Split at the first x: "750x1334" gives 750 and 1334, while "750x13x4" fails since
            // "13x4" is no number. Without an x both sides are unset, which keeps npos out of the
            // substr calls.
            const size_t x = value.find('x');
            auto w = x == std::string::npos ? std::nullopt : ParseCount(value.substr(0, x), 1, kMaxScreenSide);
            auto h = x == std::string::npos ? std::nullopt : ParseCount(value.substr(x + 1), 1, kMaxScreenSide);
            if (!w || !h)
                return fail("--screen needs WIDTHxHEIGHT, each 1 to " + std::to_string(kMaxScreenSide) + ", got '" +
                            value + "'");
            // Set as a pair, since RunClient reads the height whenever the width is set. The upper
            // limit makes the casts to int lossless.
            o.screenWidth = static_cast<int>(*w);
            o.screenHeight = static_cast<int>(*h);
        } else if (arg == "--trust-ca") {
            o.trustCaFile = value;
        } else if (arg == "--frames") {
            auto n = ParseCount(value, 1, INT64_MAX);
            if (!n) return fail("--frames needs a whole number of at least 1, got '" + value + "'");
            o.frames = *n;
        } else {
            auto n = ParseCount(value, 0, kMaxFps);
            if (!n) return fail("--fps needs a whole number from 0 to " + std::to_string(kMaxFps) + ", got '" + value + "'");
            o.fps = static_cast<int>(*n);
        }
    }
    // Checked after the loop so that the two options may come in either order.
    if (o.screenshotFrame && o.screenshot.empty()) return fail("--screenshot-frame needs --screenshot FILE");
    return ParseResult{o, {}};
}

std::string ClientUsage() {
    ClientOptions d = DefaultClientOptions();
    return "Usage: kiln-client [--boot FILE] [--streaming DIR] [--data DIR] [--frames N] [--fps N]\n"
           "                  [--screenshot FILE [--screenshot-frame N]] [--screen WxH]\n"
           "                  [--trust-ca FILE]\n"
           "\n"
           "Boots the game client and runs its frame loop.\n"
           "\n"
           "  --boot FILE      boot configuration (JSON object of the boot settings)\n"
           "                   default: " + d.bootFile + "\n"
           "  --streaming DIR  packaged streaming-assets folder\n"
           "                   default: " + d.streamingDir + "\n"
           "  --data DIR       persistent data folder (created when missing)\n"
           "                   default: " + d.dataDir + "\n"
           "  --frames N       stop after N frames (default: run until the game quits)\n"
           "  --fps N          target frame rate, 0 = as fast as possible (default 60)\n"
           "  --screenshot FILE  write the screen as PNG after the last frame\n"
           "  --screenshot-frame N  ...after frame N instead (the last one when the run ends sooner)\n"
           "  --screen WxH     display size in pixels (default 750x1334)\n"
           "  --trust-ca FILE  trust this certificate authority (PEM) for HTTPS too (a dev server's)\n"
           "  --help           show this text\n"
           "\n"
           "Exit codes: 0 normal stop, 1 the screenshot could not be written, 2 bad option or unusable\n"
           "boot file or folder.\n";
}

} // namespace App
