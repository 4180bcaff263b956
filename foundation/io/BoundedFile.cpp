/*
 * Reads a file whole or refuses it with a reason, keeping the size within the caller's limit.
 * Cheap checks on the file's type and size come first, then a single bounded read decides.
 * Exceptions raised on the way are turned into an unreadable result.
 */
#include "foundation/io/BoundedFile.h"

#include <algorithm>
#include <cerrno>
#include <exception>
#include <filesystem>
#include <fstream>
#include <system_error>

namespace System::IO {

namespace {

BoundedFile::Result Refused(BoundedFile::Fault fault, std::string error) {
    BoundedFile::Result result;
    result.fault = fault;
    result.error = std::move(error);
    return result;
}

std::string TooLarge(size_t maxBytes) { return "it has more than " + std::to_string(maxBytes) + " bytes"; }

} // namespace

BoundedFile::Result BoundedFile::Read(const std::string& path, size_t maxBytes) noexcept {
    try {
        namespace fs = std::filesystem;
        std::error_code ec;
        const fs::file_status status = fs::status(path, ec);
        if (fs::is_directory(status)) return Refused(Fault::Unreadable, "it is a folder");
        // A regular file's size answers at once; anything else is read to find out.
        if (fs::is_regular_file(status)) {
            // If the size query fails, the bounded read below still enforces the limit.
            const uintmax_t size = fs::file_size(path, ec);
            if (!ec && size > maxBytes) return Refused(Fault::TooLarge, TooLarge(maxBytes));
        }
        std::ifstream in(path, std::ios::binary);
        if (!in) return Refused(Fault::Unreadable, std::generic_category().message(errno));
        Result result;
        // The extra byte tells a full file from an oversized one: with a limit of 100, a count of
        // 100 is accepted and 101 is refused.
        result.bytes.resize(maxBytes + 1);
        in.read(result.bytes.data(), static_cast<std::streamsize>(result.bytes.size()));
        const auto count = static_cast<size_t>(in.gcount());
        // A file shorter than the buffer sets only the end and fail flags, so bad() singles out
        // real read errors.
        if (in.bad() || count > maxBytes) {
            std::fill(result.bytes.begin(), result.bytes.end(), '\0');
            return in.bad() ? Refused(Fault::Unreadable, "read failed") : Refused(Fault::TooLarge, TooLarge(maxBytes));
        }
        result.bytes.resize(count);
        return result;
    } catch (const std::exception& e) {
        return Refused(Fault::Unreadable, e.what());
    }
}

} // namespace System::IO
