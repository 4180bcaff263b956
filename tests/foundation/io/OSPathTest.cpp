/*
 * Pins down how OSPath joins paths and strips extensions, and how it keeps a name inside a folder.
 * Combine works on text alone and leaves ".." and doubled slashes as they are, whereas
 * CombineInside resolves the name and throws if it leaves the folder. TryCombineInside reports the
 * same refusal through its result and an optional error text.
 */
#include "foundation/io/OSPath.h"

#include "kiln/base/Exceptions.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using System::IO::OSPath;

TEST(OSPathTest, CombineJoinsPartsExactlyWithForwardSlashes) {
    EXPECT_EQ(OSPath::Combine("a", "b"), "a/b");
    EXPECT_EQ(OSPath::Combine("a\\b", "c\\d.txt"), "a/b/c/d.txt");
    // Parts are not interpreted: a trailing slash doubles, an empty part leads.
    EXPECT_EQ(OSPath::Combine("a/", "b"), "a//b");
    EXPECT_EQ(OSPath::Combine("", "b"), "/b");
    EXPECT_EQ(OSPath::Combine("a", "/abs"), "a//abs");
    EXPECT_EQ(OSPath::Combine("a", "b", "c"), "a/b/c");
    // The backslash becomes a slash first and the joining slash is then added, hence the double
    // one after b.
    EXPECT_EQ(OSPath::Combine("a", "b\\", "c", "d"), "a/b//c/d");
    EXPECT_EQ(OSPath::Combine(std::vector<std::string>{"x", "y", "z"}), "x/y/z");
    EXPECT_EQ(OSPath::Combine(std::vector<std::string>{}), "");
}

// Only the last dot after the last slash starts an extension: "c.tar.gz" loses ".gz", and "a.b/c"
// loses nothing.
TEST(OSPathTest, FilePathWithoutExtensionKeepsTheFolder) {
    struct Case {
        const char* path;
        const char* expected;
    } cases[] = {
        {"a\\b\\c.txt", "a/b/c"},
        {"a/b/c.tar.gz", "a/b/c.tar"},
        {"a/b/noext", "a/b/noext"},
        {"a.b/c", "a.b/c"},
        {"/root.txt", "/root"},
        // A bare name stays relative instead of turning into "/c".
        {"c.txt", "c"},
    };
    for (const Case& c : cases) EXPECT_EQ(OSPath::GetFilePathWithoutExtension(c.path), c.expected) << c.path;
}

// A name may step back as long as it never climbs above the folder, so "a/.." is accepted and
// gives the folder itself.
TEST(OSPathTest, CombineInsideResolvesNamesThatStayInTheFolder) {
    struct Case {
        const char* folder;
        const char* name;
        const char* expected;
    } cases[] = {
        {"/data/out", "a/b.txt", "/data/out/a/b.txt"},
        {"/data/out/", "a\\b.txt", "/data/out/a/b.txt"},
        {"/data/out", "a/./b/../c.txt", "/data/out/a/c.txt"},
        {"/data/out", "dir/", "/data/out/dir"},
        {"/data/out", "a/..", "/data/out"},
        {"rel", "x", "rel/x"},
        {"", "x/y", "x/y"},
        // Dots inside a name are not "..".
        {"/d", "..hidden/...", "/d/..hidden/..."},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(OSPath::CombineInside(c.folder, c.name), c.expected) << c.folder << " + " << c.name;
    }
}

TEST(OSPathTest, CombineInsideRefusesNamesThatLeaveTheFolder) {
    // In "a/../../x" the first ".." only undoes "a"; the second one leaves the folder. Absolute
    // names and drive prefixes are refused as well.
    const char* hostile[] = {"../x", "a/../../x", "..\\x", "a\\..\\..\\x", "/etc/passwd", "\\abs", "C:x", "c:\\x",
                             ".."};
    for (const char* name : hostile) {
        std::string error;
        EXPECT_FALSE(OSPath::TryCombineInside("/data/out", name, &error)) << name;
        EXPECT_NE(error.find("/data/out"), std::string::npos) << error;
        EXPECT_THROW(OSPath::CombineInside("/data/out", name), System::ArgumentException) << name;
    }
    EXPECT_FALSE(OSPath::TryCombineInside("/data/out", ""));
    // The explicit length keeps the zero byte and the "b" in the string; without it the literal
    // would end at "a".
    EXPECT_FALSE(OSPath::TryCombineInside("/data/out", std::string("a\0b", 3)));
}
