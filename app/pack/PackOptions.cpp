/*
 * Turns the arguments into a PackOptions, an error text or a request for help. Parse goes through
 * them once from left to right: it looks each name up in kOptions, refuses a repeat, fetches the
 * value if the option's kind calls for one, has CheckValue judge it and lets Assign store it. The
 * first fault ends the parse, and the options reach the result only after the whole line has
 * passed and both folders are known to be given.
 */
#include "app/pack/PackOptions.h"

#include <charconv>
#include <cstdint>
#include <set>
#include <string_view>

namespace App::Pack {

namespace {

enum class Kind { Value, Flag, Help };

struct OptionSpec {
    std::string_view name;
    Kind kind;
};

// A new option needs a row here and a branch in Assign; with the row alone it would be accepted
// and have no effect.
constexpr OptionSpec kOptions[] = {
    {"--src", Kind::Value},         {"--out", Kind::Value},         {"--app-version", Kind::Value},
    {"--hot-version", Kind::Value}, {"--previous", Kind::Value},    {"--keys", Kind::Value},
    {"--sign-key", Kind::Value},    {"--cfg-version", Kind::Value},
    {"--lua-encrypt", Kind::Flag},  {"--lua-bytecode", Kind::Flag}, {"--ab-encrypt", Kind::Flag},   {"--clean", Kind::Flag},
    {"--quiet", Kind::Flag},        {"--help", Kind::Help},         {"-h", Kind::Help},
};

// Names must match in full, so "--hot" does not find "--hot-version". The pointer leads into the
// static table and stays valid.
const OptionSpec* FindOption(std::string_view name) {
    for (const OptionSpec& spec : kOptions) {
        if (spec.name == name) return &spec;
    }
    return nullptr;
}

bool HasControlCharacter(std::string_view text) {
    for (char c : text) {
        // The cast matters where char is signed: a UTF-8 byte such as 0xC3 would be negative there
        // and pass for a control character.
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return true;
    }
    return false;
}

// Whole number that fits the list's 32-bit version field.
bool IsHotVersion(std::string_view text) {
    if (text.empty()) return false;
    // from_chars would take a leading minus, so anything but digits is turned away first.
    // 2147483648 passes this loop and then fails below as out of range, while "007" is accepted
    // and kept as typed.
    for (char c : text) {
        if (c < '0' || c > '9') return false;
    }
    int32_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size();
}

// Returns the fault as text, or an empty string when the value is acceptable. The empty check
// covers each option that takes a value, which lets Parse read an empty src or out as not given.
std::string CheckValue(std::string_view name, const std::string& value) {
    if (value.empty()) return "option " + std::string(name) + " needs a non-empty value";
    if (name == "--hot-version" && !IsHotVersion(value))
        return "--hot-version must be a whole number from 0 to 2147483647, not '" + value + "'";
    if (name == "--app-version" && (HasControlCharacter(value) || value.find(';') != std::string::npos))
        return "--app-version must not contain control characters or ';'";
    if (name == "--cfg-version" && HasControlCharacter(value))
        return "--cfg-version must not contain control characters";
    return {};
}

void Assign(PackOptions& options, std::string_view name, std::string value) {
    if (name == "--src") options.src = std::move(value);
    else if (name == "--out") options.out = std::move(value);
    else if (name == "--app-version") options.appVersion = std::move(value);
    else if (name == "--hot-version") options.hotVersion = std::move(value);
    else if (name == "--cfg-version") options.cfgVersion = std::move(value);
    else if (name == "--previous") options.previousList = std::move(value);
    else if (name == "--keys") options.keysFile = std::move(value);
    else if (name == "--sign-key") options.signKeyFile = std::move(value);
    else if (name == "--lua-encrypt") options.luaEncrypt = true;
    else if (name == "--lua-bytecode") options.luaBytecode = true;
    else if (name == "--ab-encrypt") options.abEncrypt = true;
    else if (name == "--clean") options.clean = true;
    else if (name == "--quiet") options.quiet = true;
}

} // namespace

PackCommandLine::Result PackCommandLine::Parse(std::span<const std::string> args) {
    Result result;
    PackOptions options;
    // Holds views of the names in kOptions, which outlive the parse.
    std::set<std::string_view> seen;
    auto fail = [&result](std::string message) {
        result.error = std::move(message);
        return result;
    };

    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        std::string_view name = arg;
        std::optional<std::string> inlineValue;
        // Only the first "=" splits, so "--out=a=b" names --out with the value "a=b". An argument
        // without the leading dashes is left whole: "a=b" is reported in full as a stray argument.
        if (const size_t equals = arg.find('='); arg.starts_with("--") && equals != std::string::npos) {
            name = std::string_view(arg).substr(0, equals);
            inlineValue = arg.substr(equals + 1);
        }
        const OptionSpec* spec = FindOption(name);
        if (spec == nullptr) {
            if (!arg.starts_with("-")) return fail("unexpected argument '" + arg + "'");
            return fail("unknown option '" + std::string(name) + "'");
        }
        // Help ends the parse at once: faults after it go unseen, while one before it has already
        // been returned. The required folders are not asked for either.
        if (spec->kind == Kind::Help) {
            result.help = true;
            return result;
        }
        if (!seen.insert(spec->name).second) return fail("option " + std::string(spec->name) + " is given twice");
        if (spec->kind == Kind::Flag) {
            // Even "--clean=" is refused, since an empty inline value still counts as given.
            if (inlineValue) return fail("option " + std::string(spec->name) + " takes no value");
            Assign(options, spec->name, {});
            continue;
        }
        std::string value;
        if (inlineValue) {
            value = *inlineValue;
        } else {
            if (i + 1 >= args.size()) return fail("option " + std::string(spec->name) + " needs a value");
            // The next argument is taken as it stands, even with leading dashes, and the increment
            // keeps the loop from reading it again as an option.
            value = args[++i];
        }
        if (std::string why = CheckValue(spec->name, value); !why.empty()) return fail(why);
        Assign(options, spec->name, std::move(value));
    }
    if (options.src.empty()) return fail("--src DIR is required (the content folder)");
    if (options.out.empty()) return fail("--out DIR is required (the folder the bundles go to)");
    result.options = std::move(options);
    return result;
}

std::string PackCommandLine::Usage() {
    return "Usage: kiln-pack --src DIR --out DIR [options]\n"
           "Builds a content folder into asset bundles, the manifest bundle \"Android.ab\",\n"
           "the hot-update list \"files.bin\" and \"version.bin\".\n"
           "\n"
           "  --src DIR            content folder; a file's asset name is \"Assets/\" + its path in it\n"
           "  --out DIR            output folder (made when missing; must not overlap --src)\n"
           "  --app-version V      app_ver of version.bin (default " +
           std::string(PackOptions::kDefaultAppVersion) +
           ")\n"
           "  --hot-version N      hot version: hot_ver of version.bin, version of changed files (default " +
           std::string(PackOptions::kDefaultHotVersion) +
           ")\n"
           "  --cfg-version V      cfg_ver of version.bin: a client requests the primary configuration\n"
           "                       again when it differs from the one it saved (default " +
           std::string(PackOptions::kDefaultCfgVersion) +
           ")\n"
           "  --lua-encrypt        gzip and scramble Lua chunks and proto files\n"
           "  --lua-bytecode       compile Lua chunks to bytecode (faster start; syntax errors stop the build)\n"
           "  --ab-encrypt         encrypt every bundle with the client's bundle key\n"
           "  --previous FILE      the last release's files.bin: unchanged files keep their version\n"
           "  --keys FILE          key material as JSON {\"Code1\", \"CodeBackup\", \"RealKeyDigits\"}\n"
           "                       instead of the values built into the tool\n"
           "  --sign-key FILE      PEM Ed25519 private key: signs files.bin into files.bin.sig\n"
           "  --clean              remove .ab files in --out that this build did not write\n"
           "  --quiet              print only warnings and errors\n"
           "  --help               this text\n"
           "\n"
           "Exit status: 0 on success, 2 on any error (the message says what and where).\n";
}

} // namespace App::Pack
