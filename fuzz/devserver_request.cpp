// A request as the dev server reads it from a socket: the head up to the
// blank line parsed, its path looked up in a served folder that holds a
// link pointing out of it, its Range header read against the file's size
// and against sizes at the edges. A parsed path is a plain absolute path;
// a file found lies inside the folder; a range served lies inside the file.

#include "FuzzSupport.h"

#include "app/devserver/ByteRange.h"
#include "app/devserver/HttpRequest.h"
#include "app/devserver/StaticFiles.h"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <limits>
#include <memory>
#include <string>
#include <string_view>

namespace {

namespace fs = std::filesystem;
using namespace App::DevServer;

constexpr uint64_t kEdgeSizes[] = {0, 1, 2, 1000, uint64_t{1} << 53, std::numeric_limits<uint64_t>::max()};

struct Served {
    Fuzz::ScratchFolder scratch{"devserver_request"};
    fs::path root;
    fs::path outside;
    std::unique_ptr<StaticFiles> files;

    Served() {
        root = fs::path(scratch.Path()) / "root";
        outside = fs::path(scratch.Path()) / "secret.txt";
        fs::create_directories(root / "client" / "master");
        std::ofstream(root / "client" / "master" / "version.bin") << R"({"app_ver": "1.0.0"})";
        std::ofstream(root / "empty.bin");
        std::ofstream(outside) << "outside";
        fs::create_symlink(outside, root / "out");
        fs::create_directory_symlink(scratch.Path(), root / "up");
        files = std::make_unique<StaticFiles>(root);
    }
};

const Served& TheServed() {
    static const Served served;
    return served;
}

// Where the server cuts the head off the bytes it read.
std::string_view Head(std::string_view bytes) {
    const size_t crlf = bytes.find("\r\n\r\n");
    const size_t lf = bytes.find("\n\n");
    return bytes.substr(0, crlf != std::string_view::npos && (lf == std::string_view::npos || crlf < lf) ? crlf : lf);
}

void CheckRange(const std::optional<std::string>& header, uint64_t size) {
    const ByteRange range = ByteRange::Select(header, size);
    if (range.kind == ByteRange::Kind::Partial) {
        Fuzz::Check(range.first <= range.last && range.last < size, "a partial range lies inside the file");
        Fuzz::Check(range.Length() == range.last - range.first + 1, "a partial range's length counts its bytes");
    }
    if (!header) Fuzz::Check(range.kind == ByteRange::Kind::Whole, "no header serves the whole file");
    Fuzz::Check(!range.ContentRange(size).empty(), "a range has its Content-Range");
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    TheServed();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const HttpRequestHead head = HttpRequestParser::ParseHead(Head(Fuzz::AsText(data, size)));
    if (!head.request) {
        Fuzz::Check(head.errorStatus >= 400 && head.errorStatus < 600, "a refused head has an error status");
        return 0;
    }
    const HttpRequest& request = *head.request;
    Fuzz::Check(!request.path.empty() && request.path.front() == '/', "a path is absolute");
    Fuzz::Check(request.path.find('\0') == std::string::npos, "a path holds no NUL");
    Fuzz::Check(request.path.find('\\') == std::string::npos, "a path holds no backslash");
    request.KeepAlive();

    const Served& served = TheServed();
    const StaticFiles::Lookup lookup = served.files->Find(request.path);
    if (lookup.outcome == StaticFiles::Outcome::Found) {
        const std::string file = lookup.file.string();
        const std::string root = served.files->Root().string() + "/";
        Fuzz::Check(file.rfind(root, 0) == 0, "a file served lies inside the folder");
        Fuzz::Check(lookup.file != served.outside, "a link never leads out of the folder");
    }
    const std::optional<std::string> range = request.Header("Range");
    CheckRange(range, lookup.size);
    for (const uint64_t edge : kEdgeSizes) CheckRange(range, edge);
    return 0;
}
