/*
 * Runs one build from the command line and turns its outcome into text and an exit status. Run
 * parses the arguments, answers help and bad lines at once, then installs the key material, lets
 * ContentPacker do the work and prints warnings and the summary. KeyMaterialScope changes the
 * shared BuildSecrets, so it must be alive for the whole build; its destructor also restores the
 * material when the build throws.
 */
#include "app/pack/PackTool.h"

#include "app/pack/ContentPacker.h"
#include "app/pack/PackError.h"
#include "app/pack/PackOptions.h"

#include "foundation/config/BuildSecrets.h"
#include "kiln/base/Exceptions.h"
#include "kiln/base/Json.h"

#include <exception>
#include <filesystem>
#include <fstream>
#include <optional>
#include <ostream>

namespace App::Pack {

namespace {

constexpr const char* kToolName = "kiln-pack";

// Installs the key material of a --keys file for one run and puts the
// previous material back afterwards.
class KeyMaterialScope {
public:
    explicit KeyMaterialScope(const std::optional<std::string>& file) {
        if (!file) return;
        std::error_code ec;
        if (!std::filesystem::is_regular_file(*file, ec)) throw PackError("key file '" + *file + "' is not a readable file");
        std::ifstream in(*file, std::ios::binary);
        // The extra parentheses around the first iterator keep this from being read as a function
        // declaration.
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // Parse errors quote the text, so only the position is kept: the file holds secrets.
        std::optional<nlohmann::ordered_json> json = System::Json::TryParseValue(text);
        if (!json || !json->is_object()) throw PackError("key file '" + *file + "' is not a JSON object");
        // Starting from the current settings lets a file give only some of the keys: one with just
        // "Code1" leaves the other two as they were.
        BundleKeySettings settings = BuildSecrets::Current();
        const auto read = [&](const char* key, std::string& field) {
            const auto it = json->find(key);
            if (it == json->end()) return;
            if (!it->is_string()) throw PackError("key file '" + *file + "': " + key + " is not a string");
            field = it->get<std::string>();
        };
        read("Code1", settings.Code1);
        read("CodeBackup", settings.CodeBackup);
        read("RealKeyDigits", settings.RealKeyDigits);
        // This copy must be taken before Set replaces the material. With no --keys file it stays
        // empty, and the destructor then has nothing to put back.
        m_Saved = BuildSecrets::Current();
        try {
            BuildSecrets::Set(std::move(settings));
        } catch (const System::Exception& e) {
            m_Saved.reset();
            throw PackError("key file '" + *file + "': " + e.Message()); // names the field, never the value
        }
    }
    ~KeyMaterialScope() {
        if (!m_Saved) return;
        // An exception leaving a destructor would end the program, so a failing Set is caught
        // here.
        try {
            BuildSecrets::Set(std::move(*m_Saved));
        } catch (const std::exception&) {
            BuildSecrets::Reset(); // the saved material was valid when read; never leave the file's in place
        }
    }
    KeyMaterialScope(const KeyMaterialScope&) = delete;
    KeyMaterialScope& operator=(const KeyMaterialScope&) = delete;

private:
    std::optional<BundleKeySettings> m_Saved;
};

void PrintSummary(const PackOptions& options, const PackResult& result, std::ostream& out) {
    size_t rewritten = 0;
    for (const PackedBundle& bundle : result.bundles) rewritten += bundle.rewritten ? 1 : 0;
    // result.bundles includes the manifest bundle, so one is taken off the first bundle count but
    // not off the other two: five entries with two rewritten print as 4 bundles, 2 written, 3
    // unchanged.
    out << kToolName << ": " << result.assetCount << " assets in " << result.bundles.size() - 1
        << " bundles and the manifest bundle, " << rewritten << " written, "
        << result.bundles.size() - rewritten << " unchanged"
        << (options.luaBytecode ? ", Lua compiled" : "") << (options.luaEncrypt ? ", Lua encrypted" : "")
        << (options.abEncrypt ? ", bundles encrypted" : "") << '\n';
    out << kToolName << ": files.bin lists " << result.files.size() << " files, hot version " << options.hotVersion
        << "; version.bin app_ver " << options.appVersion << " -> " << options.out << '\n';
    if (!result.publicKeyBase64.empty())
        out << kToolName << ": files.bin signed into files.bin.sig, public key " << result.publicKeyBase64 << '\n';
    for (const std::string& removed : result.removed) out << kToolName << ": removed stale " << removed << '\n';
}

} // namespace

int PackTool::Run(std::span<const std::string> args, std::ostream& out, std::ostream& err) {
    const PackCommandLine::Result line = PackCommandLine::Parse(args);
    if (line.help) {
        out << PackCommandLine::Usage();
        return kExitSuccess;
    }
    if (!line.options) {
        err << kToolName << ": " << line.error << '\n' << "Run '" << kToolName << " --help' for the options.\n";
        return kExitError;
    }
    const PackOptions& options = *line.options;
    try {
        // Leaving the try block destroys this, so the previous material is back before either
        // catch below prints.
        const KeyMaterialScope keys(options.keysFile);
        const PackResult result = ContentPacker(options).Run();
        // Warnings go to err even with --quiet, which silences only the summary.
        for (const std::string& warning : result.warnings) err << kToolName << ": warning: " << warning << '\n';
        if (!options.quiet) PrintSummary(options, result, out);
        return kExitSuccess;
    } catch (const PackError& e) {
        err << kToolName << ": error: " << e.Message() << '\n';
    } catch (const std::exception& e) {
        err << kToolName << ": error: " << e.what() << '\n';
    }
    return kExitError;
}

} // namespace App::Pack
