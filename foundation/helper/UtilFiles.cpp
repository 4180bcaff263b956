// Util's JSON and folder operations.

#include "foundation/helper/Util.h"

#include "kiln/engine/FileAtomic.h"

#include <filesystem>
#include <system_error>

namespace Helper {

namespace fs = std::filesystem;

namespace {

// Reads JSON text into boxed objects and does the file and folder work behind the header's JSON
// templates. Loading checks FileExists before ReadAllText and hands the text to the parser, while
// saving ends in WriteJsonText. No state is kept between calls; parse and save failures come back
// as false, whereas reading and folder work throw.
constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";

[[noreturn]] void ThrowIo(std::string_view what, const std::string& path, const std::error_code& ec) {
    throw System::IOException("Util." + std::string(what) + ", path:" + path + ", " + ec.message());
}

} // namespace

bool Util::TryFromJson(std::string_view json, const JsonType& type, std::any& obj) {
    obj.reset();
    if (!type.Read) return false;
    try {
        const System::Json::ordered_json value = System::Json::ParseValue(json);
        if (value.is_null()) return false;
        obj = type.Read(value);
        // A reader may return an empty std::any without throwing; that counts as failure too, so
        // true means obj holds a value.
        return obj.has_value();
    } catch (...) {
        obj.reset();
        return false;
    }
}

bool Util::FileExists(const std::string& path) {
    std::error_code ec;
    // The error_code overload turns a failed status query into false instead of an exception. A
    // folder also answers false.
    return !path.empty() && fs::is_regular_file(path, ec);
}

std::string Util::ReadAllText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in.is_open()) throw System::IOException("Util.ReadAllText, cannot open file: " + path);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) throw System::IOException("Util.ReadAllText, cannot read file: " + path);
    // A leading UTF-8 byte order mark is not JSON text, so it is cut before the parser sees it.
    if (std::string_view(text).substr(0, kUtf8Bom.size()) == kUtf8Bom) text.erase(0, kUtf8Bom.size());
    return text;
}

bool Util::WriteJsonText(const std::string& path, const std::string& text) {
    return static_cast<bool>(KilnEngine::FileAtomic::WriteAllText(path, text));
}

void Util::CreateDirectory(const std::string& path, bool forced) {
    if (path.empty()) throw System::ArgumentException("Util.CreateDirectory, path is empty");
    std::error_code ec;
    const bool exists = fs::exists(path, ec);
    if (ec) ThrowIo("CreateDirectory", path, ec);
    if (exists) {
        if (!fs::is_directory(path, ec))
            throw System::IOException("Util.CreateDirectory, path:" + path + ", a file is in the way");
        if (!forced) return;
        // The old tree has to go first, since create_directories leaves an existing folder and its
        // contents alone.
        fs::remove_all(path, ec);
        if (ec) ThrowIo("CreateDirectory", path, ec);
    }
    fs::create_directories(path, ec);
    // Judged by ec because create_directories also returns false, without an error, when the
    // folder already exists.
    if (ec) ThrowIo("CreateDirectory", path, ec);
}

} // namespace Helper
