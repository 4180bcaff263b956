/*
 * Runs argument lists through PackCommandLine::Parse and checks which of three results comes back:
 * filled options, a request for help, or an error text. Values may follow an option as the next
 * argument or after an equals sign, while switches take none. The refusals are held in a table
 * that looks for a part of the message, so its wording may grow as long as it still names the
 * option at fault.
 */
#include "app/pack/PackOptions.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using App::Pack::PackCommandLine;
using App::Pack::PackOptions;

namespace {

// Takes the vector by value so that tests can pass a braced list directly.
PackCommandLine::Result Parse(std::vector<std::string> args) { return PackCommandLine::Parse(args); }

TEST(PackCommandLine, ReadsEveryOptionInBothForms) {
    // Mixes "--src content" with "--out=build/out", so a following value must be consumed and not
    // read as a stray argument, and a switch such as --lua-encrypt must not swallow the option
    // after it.
    const auto result = Parse({"--src", "content", "--out=build/out", "--app-version", "2.3.4", "--hot-version=17",
                               "--cfg-version", "cfg-9", "--lua-encrypt", "--lua-bytecode", "--ab-encrypt", "--previous",
                               "old/files.bin", "--keys=k.json", "--clean", "--quiet"});
    ASSERT_TRUE(result.options) << result.error;
    const PackOptions& o = *result.options;
    EXPECT_EQ(o.src, "content");
    EXPECT_EQ(o.out, "build/out");
    EXPECT_EQ(o.appVersion, "2.3.4");
    EXPECT_EQ(o.hotVersion, "17");
    EXPECT_EQ(o.cfgVersion, "cfg-9");
    EXPECT_TRUE(o.luaEncrypt);
    EXPECT_TRUE(o.luaBytecode);
    EXPECT_TRUE(o.abEncrypt);
    EXPECT_EQ(o.previousList, "old/files.bin");
    EXPECT_EQ(o.keysFile, "k.json");
    EXPECT_TRUE(o.clean);
    EXPECT_TRUE(o.quiet);
}

TEST(PackCommandLine, DefaultsLeaveEncryptionOffAndVersionsAtTheirStart) {
    // The two required options alone, in the opposite order, so what is checked below comes from
    // the defaults.
    const auto result = Parse({"--out", "o", "--src", "s"});
    ASSERT_TRUE(result.options) << result.error;
    EXPECT_EQ(result.options->appVersion, PackOptions::kDefaultAppVersion);
    EXPECT_EQ(result.options->hotVersion, "0");
    EXPECT_FALSE(result.options->luaEncrypt);
    EXPECT_FALSE(result.options->abEncrypt);
    EXPECT_FALSE(result.options->previousList);
    EXPECT_FALSE(result.options->clean);
}

TEST(PackCommandLine, HelpNeedsNoOtherOption) {
    EXPECT_TRUE(Parse({"--help"}).help);
    // Lacks --out, which would be an error by itself; help wins over the check for required
    // options. No options are returned with help, so a caller has to look at help before using
    // them.
    EXPECT_TRUE(Parse({"--src", "s", "-h"}).help);
    EXPECT_FALSE(Parse({"--help"}).options);
    EXPECT_NE(PackCommandLine::Usage().find("--lua-encrypt"), std::string::npos);
}

TEST(PackCommandLine, RefusesBadLinesWithAMessageNamingTheFault) {
    struct Row {
        std::vector<std::string> args;
        std::string expected; // part of the error
    };
    // An unknown "--frob=1" is reported by its name without the value. A value that is absent and
    // one that is empty get different messages, and repeating a switch is refused just like
    // repeating a valued option.
    const Row rows[] = {
        {{}, "--src DIR is required"},
        {{"--src", "s"}, "--out DIR is required"},
        {{"--out", "o"}, "--src DIR is required"},
        {{"--src", "s", "--out"}, "--out needs a value"},
        {{"--src=", "--out", "o"}, "--src needs a non-empty value"},
        {{"--src", "s", "--out", "o", "--frobnicate"}, "unknown option '--frobnicate'"},
        {{"--src", "s", "--out", "o", "--frob=1"}, "unknown option '--frob'"},
        {{"--src", "s", "--out", "o", "stray"}, "unexpected argument 'stray'"},
        {{"--src", "s", "--src", "t", "--out", "o"}, "--src is given twice"},
        {{"--src", "s", "--out", "o", "--lua-encrypt", "--lua-encrypt"}, "--lua-encrypt is given twice"},
        {{"--src", "s", "--out", "o", "--ab-encrypt=yes"}, "--ab-encrypt takes no value"},
        // The list's first field: a whole number the client's check can read.
        {{"--src", "s", "--out", "o", "--hot-version", "1.2"}, "--hot-version must be a whole number"},
        {{"--src", "s", "--out", "o", "--hot-version", "-1"}, "--hot-version must be a whole number"},
        {{"--src", "s", "--out", "o", "--hot-version", "3000000000"}, "--hot-version must be a whole number"},
        {{"--src", "s", "--out", "o", "--app-version", "1;2"}, "--app-version must not contain"},
        {{"--src", "s", "--out", "o", "--app-version", "1\n2"}, "--app-version must not contain"},
        {{"--src", "s", "--out", "o", "--cfg-version", "1\t2"}, "--cfg-version must not contain"},
    };
    // A refusal leaves options empty and help unset, so the error text is the sole thing a caller
    // can show.
    for (const Row& row : rows) {
        const auto result = Parse(row.args);
        EXPECT_FALSE(result.options) << row.expected;
        EXPECT_FALSE(result.help);
        EXPECT_NE(result.error.find(row.expected), std::string::npos) << "got: " << result.error;
    }
}

} // namespace
