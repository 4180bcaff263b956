// A zip archive from outside (a downloaded package, a bundle), extracted by
// each of the client's three readers: GZip::ExtractToDirectory, SharpZip::
// UnzipFile and the background unzippers' steps (ZipReadHandle with
// ExtractTarget). Whatever the archive holds, every file written must lie
// inside the folder it was extracted to, and nothing may be left beside it.

#include "FuzzSupport.h"

#include "foundation/zipping/ArchiveInput.h"
#include "foundation/zipping/ExtractTarget.h"
#include "foundation/zipping/GZip.h"
#include "foundation/zipping/SharpZip.h"
#include "foundation/zipping/ZipReadHandle.h"
#include "kiln/base/Exceptions.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr size_t kCopyBufferBytes = 4096;
const char* const kReaders[] = {"gzip", "sharpzip", "unzipper"};

const Fuzz::ScratchFolder& Scratch() {
    static const Fuzz::ScratchFolder folder("zip_read");
    return folder;
}

std::string Destination(const char* reader) { return Scratch().Path() + "/" + reader; }

// The background unzippers' loop over the entries, on one handle.
void ExtractAsTheUnzippersDo(const std::vector<uint8_t>& bytes, const std::string& destination) {
    const std::shared_ptr<const Zipping::ArchiveInput> input = Zipping::ArchiveInput::FromBytes(bytes, "<fuzz>");
    Zipping::ZipReadHandle handle = input->OpenHandle();
    std::vector<uint8_t> buffer(kCopyBufferBytes);
    for (int64_t i = 0; i < handle.EntryCount(); ++i) {
        const std::string name = handle.EntryName(i);
        if (Zipping::ExtractTarget::IsFolderEntry(name)) {
            Zipping::ExtractTarget::EnsureFolder(Zipping::ExtractTarget::Resolve(destination, name));
            continue;
        }
        const std::string target = Zipping::ExtractTarget::Resolve(destination, name);
        Zipping::ExtractTarget::EnsureFolder(Zipping::ExtractTarget::ParentOf(target));
        handle.ExtractEntry(i, target, buffer, nullptr);
    }
}

// Only the readers' folders are in the scratch folder, and below them only
// plain files and folders.
void CheckNothingOutside() {
    std::set<std::string> expected;
    for (const char* reader : kReaders) expected.insert(Destination(reader));
    std::error_code ec;
    for (const fs::directory_entry& entry : fs::directory_iterator(Scratch().Path(), ec)) {
        Fuzz::Check(expected.count(entry.path().string()) == 1, "nothing is written beside the destination");
        Fuzz::Check(entry.is_directory(), "the destination stays a folder");
    }
    for (const char* reader : kReaders) {
        for (const fs::directory_entry& entry : fs::recursive_directory_iterator(Destination(reader), ec)) {
            Fuzz::Check(!entry.is_symlink(), "extraction makes no links");
            Fuzz::Check(entry.is_regular_file() || entry.is_directory(), "extraction makes files and folders only");
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Fuzz::QuietEngineLog();
    Scratch();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::vector<uint8_t> bytes(data, data + size);
    Scratch().Reset();
    for (const char* reader : kReaders) fs::create_directories(Destination(reader));

    Zipping::GZip::Instance()->ExtractToDirectory(bytes, Destination("gzip"), true);
    try {
        Zipping::SharpZip::UnzipFile(bytes, Destination("sharpzip"), std::nullopt);
    } catch (const System::Exception&) {
        // A damaged archive: the caller's to report.
    }
    try {
        ExtractAsTheUnzippersDo(bytes, Destination("unzipper"));
    } catch (const System::Exception&) {
        // Refused names and damaged entries end the extraction with a message.
    }
    CheckNothingOutside();
    return 0;
}
