/*
 * Feeds argument lists to the client's option parser and checks both sides of its result: an
 * options value when the list is accepted, an error text when it is not. Valid flags, an empty
 * list and a table of bad lists go through the same call, so a new option needs a place in the
 * first and the last of them.
 */
#include "app/ClientOptions.h"

#include <gtest/gtest.h>

using namespace App;

TEST(ClientOptions, ReadsEveryOption) {
    auto r = ParseClientOptions(
        {"--boot", "b.json", "--streaming", "s", "--data", "d", "--frames", "5", "--fps", "0", "--trust-ca", "ca.pem"});
    ASSERT_TRUE(r.options) << r.error;
    EXPECT_EQ(r.options->bootFile, "b.json");
    EXPECT_EQ(r.options->streamingDir, "s");
    EXPECT_EQ(r.options->dataDir, "d");
    EXPECT_EQ(r.options->frames, 5);
    // A rate of 0 is accepted here, although a frame count of 0 is refused below: the two numbers
    // have different lower bounds.
    EXPECT_EQ(r.options->fps, 0);
    EXPECT_EQ(r.options->trustCaFile, "ca.pem");

    r = ParseClientOptions({"--screenshot", "run/a.png", "--screenshot-frame", "30", "--screen", "1080x1920"});
    ASSERT_TRUE(r.options) << r.error;
    EXPECT_EQ(r.options->screenshot, "run/a.png");
    EXPECT_EQ(r.options->screenshotFrame, 30);
    EXPECT_EQ(r.options->screenWidth, 1080);
    EXPECT_EQ(r.options->screenHeight, 1920);
}

TEST(ClientOptions, DefaultsRunUntilQuitAtSixtyFrames) {
    auto r = ParseClientOptions({});
    ASSERT_TRUE(r.options);
    EXPECT_FALSE(r.options->frames);
    EXPECT_EQ(r.options->fps, 60);
    EXPECT_NE(r.options->bootFile.find("content/boot/boot.json"), std::string::npos);
}

TEST(ClientOptions, RejectsBadInputWithTheOffendingText) {
    // The second field is a substring of the expected error; the quoted ones require the message
    // to repeat the value as typed.
    struct Case { std::vector<std::string> args; std::string mentions; };
    const Case cases[] = {
        {{"--bogus"}, "--bogus"},
        {{"--frames"}, "--frames needs a value"},
        {{"--frames", "0"}, "'0'"},
        {{"--frames", "-3"}, "'-3'"},
        {{"--frames", "12x"}, "'12x'"},
        {{"--fps", "5000"}, "'5000'"},
        {{"--boot", ""}, "non-empty"},
        {{"--screen", "1080"}, "'1080'"},
        {{"--screen", "0x100"}, "'0x100'"},
        {{"--screen", "100x99999"}, "'100x99999'"},
        {{"--screenshot-frame", "3"}, "needs --screenshot"},
        {{"--screenshot", "a.png", "--screenshot-frame", "0"}, "'0'"},
        {{"--trust-ca"}, "--trust-ca needs a value"},
    };
    for (const auto& c : cases) {
        auto r = ParseClientOptions(c.args);
        // Each row needs at least one argument, as args[0] labels the failure.
        EXPECT_FALSE(r.options) << c.args[0];
        EXPECT_NE(r.error.find(c.mentions), std::string::npos) << r.error;
    }
}
