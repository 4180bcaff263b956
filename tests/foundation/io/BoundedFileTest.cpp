/*
 * Exercises BoundedFile::Read at and around its byte limit and on sources that are not ordinary
 * files. A result converts to true on success and carries the bytes; otherwise its fault gives the
 * kind of failure and its error the wording.
 */
#include "foundation/io/BoundedFile.h"

#include "support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <string>

using System::IO::BoundedFile;

namespace {

// The expected message in the first test spells this number out, so the two must change together.
constexpr size_t kLimit = 1000;

TEST(BoundedFileTest, ReadsAFileUpToTheLimitAndRefusesOneByteMoreUnread) {
    KilnTests::ScratchFolder folder("bounded-file");
    folder.Write("full", std::string(kLimit, 'a'));
    folder.Write("over", std::string(kLimit + 1, 'b'));
    folder.Write("empty", "");

    const BoundedFile::Result full = BoundedFile::Read(folder.File("full"), kLimit);
    ASSERT_TRUE(full) << full.error;
    EXPECT_EQ(full.bytes, std::string(kLimit, 'a'));
    const BoundedFile::Result empty = BoundedFile::Read(folder.File("empty"), kLimit);
    ASSERT_TRUE(empty) << empty.error;
    EXPECT_TRUE(empty.bytes.empty());

    const BoundedFile::Result over = BoundedFile::Read(folder.File("over"), kLimit);
    EXPECT_EQ(over.fault, BoundedFile::Fault::TooLarge);
    EXPECT_EQ(over.error, "it has more than 1000 bytes");
    // A file over the limit yields no partial content.
    EXPECT_TRUE(over.bytes.empty());
}

TEST(BoundedFileTest, AnEndlessDeviceStopsAtTheLimitAndFoldersAndMissingFilesAreUnreadable) {
    // This device never reports an end, so the read returns only if it stops by its own count.
    const BoundedFile::Result zero = BoundedFile::Read("/dev/zero", kLimit);
    EXPECT_EQ(zero.fault, BoundedFile::Fault::TooLarge);

    KilnTests::ScratchFolder folder("bounded-file");
    const BoundedFile::Result isFolder = BoundedFile::Read(folder.Path(), kLimit);
    EXPECT_EQ(isFolder.fault, BoundedFile::Fault::Unreadable);
    EXPECT_EQ(isFolder.error, "it is a folder");
    const BoundedFile::Result missing = BoundedFile::Read(folder.File("missing"), kLimit);
    EXPECT_EQ(missing.fault, BoundedFile::Fault::Unreadable);
    EXPECT_EQ(missing.error, "No such file or directory");
}

} // namespace
