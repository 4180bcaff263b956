/*
 * Runs short Lua chunks against the engine bindings and checks both sides: what the script reads
 * back, and what the call leaves behind in C++. Run gives the error text of a chunk, empty on
 * success, and Result gives its return value as text. Refused calls are checked for their message
 * and, for quitting and logging, for having changed nothing. The text asset test also needs a
 * built bundle and a prepared manager before its script can start a load, and then steps until the
 * callbacks have filled a Lua table.
 */
#include "BindingTestSupport.h"

#include "kiln/engine/Application.h"
#include "kiln/engine/Debug.h"
#include "kiln/engine/assets/BundleBuilder.h"

#include <gmock/gmock.h>

#include <string>

using namespace BindingTests;
using ::testing::HasSubstr;

namespace {

// The engine services every game script reaches: quitting, the log and
// text assets. (The fixture resets the application around each test.)
class EngineServices : public BindingTest {};

} // namespace

TEST_F(EngineServices, QuitRecordsTheFirstRequestAndItsCode) {
    struct Case {
        const char* chunk;
        int code;
    };
    // The last row holds the main rule: after Quit(4), Quit(5) changes nothing and the code stays
    // 4. The first row shows that a missing code means 0.
    const Case cases[] = {
        {"KilnEngine.Application.Quit()", 0},
        {"KilnEngine.Application.Quit(3)", 3},
        {"KilnEngine.Application.Quit(4) KilnEngine.Application.Quit(5)", 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.chunk);
        // Because the first request wins, a row would otherwise read its predecessor's code:
        // Quit(3) would still report 0.
        KilnEngine::Application::ResetForTests();
        ASSERT_FALSE(KilnEngine::Application::QuitRequested());
        ASSERT_EQ(Run(c.chunk), "");
        EXPECT_TRUE(KilnEngine::Application::QuitRequested());
        EXPECT_EQ(KilnEngine::Application::QuitExitCode(), c.code);
    }

    // Clears the request left by the last row, or the final check would see it as pending.
    KilnEngine::Application::ResetForTests();
    EXPECT_THAT(Run("KilnEngine.Application.Quit('now')"), HasSubstr("number expected, got string"));
    EXPECT_THAT(Run("KilnEngine.Application.Quit(1, 2)"), HasSubstr("KilnEngine.Application.Quit"));
    EXPECT_FALSE(KilnEngine::Application::QuitRequested()) << "a refused call requests nothing";
}

TEST_F(EngineServices, ApplicationFactsReadAsTheEngineGivesThem) {
    KilnEngine::Application::SetVersion("1.4.2");
    EXPECT_EQ(Result("return KilnEngine.Application.version"), "1.4.2");
    EXPECT_EQ(Result("return KilnEngine.Application.persistentDataPath"),
              KilnEngine::Application::persistentDataPath());
    // Just the type is compared, so the test holds whichever value the platform gives.
    EXPECT_EQ(Result("return type(KilnEngine.Application.isMobilePlatform)"), "boolean");
    ASSERT_EQ(Run("KilnEngine.Application.targetFrameRate = 30"), "");
    EXPECT_EQ(KilnEngine::Application::targetFrameRate(), 30);
    EXPECT_THAT(Run("KilnEngine.Application.version = '9'"), HasSubstr("read-only"));
}

TEST_F(EngineServices, TheLogTakesAnyValueAsTostringShowsIt) {
    struct Case {
        const char* chunk;
        KilnEngine::LogType type;
        const char* logged;
    };
    const Case cases[] = {
        {"KilnEngine.Debug.Log('plain text')", KilnEngine::LogType::Log, "plain text"},
        {"KilnEngine.Debug.Log(42)", KilnEngine::LogType::Log, "42"},
        {"KilnEngine.Debug.Log(nil)", KilnEngine::LogType::Log, "nil"},
        {"KilnEngine.Debug.Log(false)", KilnEngine::LogType::Log, "false"},
        {"KilnEngine.Debug.Log(setmetatable({}, {__tostring = function() return 'a hero' end}))",
         KilnEngine::LogType::Log, "a hero"},
        {"KilnEngine.Debug.LogWarning('low gold')", KilnEngine::LogType::Warning, "low gold"},
        {"KilnEngine.Debug.LogError('lost card')", KilnEngine::LogType::Error, "lost card"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.chunk);
        // A fresh capture for each row keeps the count of one entry about this chunk alone.
        KilnEngine::LogCapture capture;
        ASSERT_EQ(Run(c.chunk), "");
        const auto entries = capture.Entries();
        ASSERT_EQ(entries.size(), 1u);
        EXPECT_EQ(entries[0].type, c.type);
        EXPECT_THAT(entries[0].condition, HasSubstr(c.logged));
    }
    {
        KilnEngine::LogCapture capture;
        // The doubled backslash hands Lua the escape itself, and Lua builds the zero byte.
        ASSERT_EQ(Run("KilnEngine.Debug.Log('a\\0b')"), "");
        // The explicit length 3 matters: built from the literal alone, the expected string would
        // end at the zero and be just "a".
        EXPECT_EQ(capture.Entries().at(0).condition, std::string("a\0b", 3)) << "embedded zeros are kept";
    }

    KilnEngine::LogCapture capture;
    // No argument is refused, although an explicit nil is logged as "nil" above; the binding
    // counts arguments and does not merely test for nil.
    EXPECT_THAT(Run("KilnEngine.Debug.Log()"), HasSubstr("arguments"));
    EXPECT_THAT(Run("KilnEngine.Debug.Log(setmetatable({}, {__tostring = function() error('broken') end}))"),
                HasSubstr("KilnEngine.Debug.Log: the value has no text"));
    EXPECT_EQ(capture.Count(KilnEngine::LogType::Log), 0u) << "a refused call logs nothing";
}

TEST_F(EngineServices, TextAssetsArriveThroughTheTypedLoadWithTheirText) {
    KilnEngine::BundleBuilder builder;
    AddSettings(builder);
    // The first three bytes are the UTF-8 byte order mark. A hex escape takes in every hex digit
    // that follows, so text starting with a letter from A to F would need a split literal here.
    builder.Bundle("ui/icons.ab")
        .AddText("Assets/UI/icons/motd.txt", "\xEF\xBB\xBFWelcome, commander")
        .AddBytes("Assets/UI/icons/raw.bytes", {0, 1, 2, 255});
    Build(builder);
    ASSERT_TRUE(PrepareManager());
    // The push leaves one value on the stack and lua_setglobal pops it, so the stack ends
    // balanced.
    LuaInterface::LuaPush(L, manager);
    lua_setglobal(L, "assets");

    // The two loads name the type differently, once by class table and once by string, and both
    // must deliver a text asset. Indexing of bytes starts at zero: bytes[3] is the fourth byte,
    // 255.
    ASSERT_EQ(Run(R"(
        got = {}
        assets:LoadAssetAsync("UI/icons/motd.txt", KilnEngine.TextAsset, 2, function(asset)
            got.text = asset.text
            got.size = asset.dataSize
        end)
        assets:LoadAssetAsync("UI/icons/raw.bytes", "TextAsset", 2, function(asset)
            local bytes = asset.bytes
            got.bytes = bytes.Length .. " " .. bytes[3]
        end)
    )"),
              "");
    // The expression stays nil until both callbacks have run, in whichever order they come.
    ASSERT_TRUE(StepUntil([this] { return Result("return got.text and got.bytes") != "nil"; }));
    EXPECT_EQ(Result("return got.text"), "Welcome, commander") << "the byte order mark is not part of the text";
    // The size counts the stored bytes, mark included: 3 + 18 = 21, while the text has 18
    // characters.
    EXPECT_EQ(Result("return got.size"), "21");
    EXPECT_EQ(Result("return got.bytes"), "4 255");
}
