/*
 * These tests pin down how an optional Range header and a file size become the bytes a server
 * sends. Each case goes through ByteRange::Select, which answers with a kind and, for a partial
 * answer, the first and last byte. Length and ContentRange are then checked on that same result. A
 * header that can't be understood must behave as if none was sent, while an understood one that
 * selects nothing is reported as unsatisfiable.
 */
#include "app/devserver/ByteRange.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

using App::DevServer::ByteRange;
using Kind = ByteRange::Kind;

// A suffix range counts from the end: "bytes=-10" of 100 starts at 100 - 10 = 90 and ends at 99,
// and "bytes=-500" is cut to the whole file but stays Partial.
TEST(DevServerByteRange, SelectsWhatAResumingDownloaderAsksFor) {
    struct Case {
        std::optional<std::string> header;
        uint64_t size;
        Kind kind;
        // Both ends are inclusive. They are compared for Partial rows alone, so the zeros
        // elsewhere are fillers.
        uint64_t first, last;
        const char* contentRange;
    } cases[] = {
        {std::nullopt, 100, Kind::Whole, 0, 0, ""},
        {"bytes=0-", 100, Kind::Partial, 0, 99, "bytes 0-99/100"},
        {"bytes=10-19", 100, Kind::Partial, 10, 19, "bytes 10-19/100"},
        {"bytes=10-", 100, Kind::Partial, 10, 99, "bytes 10-99/100"},
        {"bytes=99-", 100, Kind::Partial, 99, 99, "bytes 99-99/100"},
        {"bytes=90-500", 100, Kind::Partial, 90, 99, "bytes 90-99/100"},
        {"bytes=-10", 100, Kind::Partial, 90, 99, "bytes 90-99/100"},
        {"bytes=-500", 100, Kind::Partial, 0, 99, "bytes 0-99/100"},
        {" bytes= 5 - 6 ", 100, Kind::Partial, 5, 6, "bytes 5-6/100"},
        // Resuming a file that is already complete, or past its end: 416.
        {"bytes=100-", 100, Kind::Unsatisfiable, 0, 0, "bytes */100"},
        {"bytes=150-200", 100, Kind::Unsatisfiable, 0, 0, "bytes */100"},
        {"bytes=-0", 100, Kind::Unsatisfiable, 0, 0, "bytes */100"},
        {"bytes=0-", 0, Kind::Unsatisfiable, 0, 0, "bytes */0"},
        {"bytes=-5", 0, Kind::Unsatisfiable, 0, 0, "bytes */0"},
        // Not understood: ignored, the whole file.
        {"items=0-5", 100, Kind::Whole, 0, 0, ""},
        {"bytes=0-5,10-20", 100, Kind::Whole, 0, 0, ""},
        {"bytes=20-10", 100, Kind::Whole, 0, 0, ""},
        {"bytes=a-", 100, Kind::Whole, 0, 0, ""},
        {"bytes=+5-", 100, Kind::Whole, 0, 0, ""},
        {"bytes=5", 100, Kind::Whole, 0, 0, ""},
        {"bytes=-", 100, Kind::Whole, 0, 0, ""},
        {"bytes=99999999999999999999999-", 100, Kind::Whole, 0, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.header.value_or("<none>") + " of " + std::to_string(c.size));
        const ByteRange range = ByteRange::Select(c.header, c.size);
        EXPECT_EQ(range.kind, c.kind);
        if (c.kind == Kind::Partial) {
            EXPECT_EQ(range.first, c.first);
            EXPECT_EQ(range.last, c.last);
            // With inclusive ends 10-19 is 19 - 10 + 1 = 10 bytes.
            EXPECT_EQ(range.Length(), c.last - c.first + 1);
        }
        if (c.kind != Kind::Whole) {
            EXPECT_EQ(range.ContentRange(c.size), c.contentRange);
        }
    }
}

TEST(DevServerByteRange, LargeFilesKeepSixtyFourBitOffsets) {
    // 5 GiB is 5368709120 bytes. The start 4294967296 is 2^32, which 32 bits would cut to 0, and
    // 1073741824 bytes remain after it.
    const uint64_t size = 5ull * 1024 * 1024 * 1024;
    const ByteRange range = ByteRange::Select(std::string("bytes=4294967296-"), size);
    ASSERT_EQ(range.kind, Kind::Partial);
    EXPECT_EQ(range.first, 4294967296ull);
    EXPECT_EQ(range.Length(), size - 4294967296ull);
    EXPECT_EQ(range.ContentRange(size), "bytes 4294967296-5368709119/5368709120");
}
